#pragma once
// One data-driven dialog of dialog.bin, with its texts in both languages.

#include <cstdint>

#include "schema/MasterText.h"

namespace Zorvane::JsonSchema {

// Confirm gives a dialog with two buttons; any other value one button.
enum class DialogType : std::int32_t { Undefined = 0, Approve = 1, Confirm = 2 };

struct Dialog {
    MasterText Button1En = std::string();
    MasterText Button1Ja = std::string();
    MasterText Button2En = std::string();
    MasterText Button2Ja = std::string();
    bool EnableCloseButton = false;
    bool IsError = false;
    bool IsErrorLayer = false;
    MasterText Key = std::string();
    MasterText TextEn = std::string();
    MasterText TextJa = std::string();
    MasterText TitleEn = std::string();
    MasterText TitleJa = std::string();
    JsonSchema::DialogType Type = JsonSchema::DialogType::Undefined;

    bool operator==(const Dialog&) const = default;
};

}  // namespace Zorvane::JsonSchema
