#pragma once
// Failures of loading a master-data file. I/O failures carry their message exactly as given
// ("Cannot read cards.bin"), without the stream library's suffix, because callers show it.

#include <ios>
#include <string>

namespace Modules::MasterDataDefs {

class MasterDataIOError : public std::ios_base::failure {
public:
    explicit MasterDataIOError(std::string message)
        : std::ios_base::failure(message), _message(std::move(message)) {}

    const char* what() const noexcept override { return _message.c_str(); }

private:
    std::string _message;
};

}  // namespace Modules::MasterDataDefs
