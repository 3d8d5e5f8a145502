/*
 * Builds the tutorial's option set once, on first call, and hands out the same constant object
 * afterwards.
 */
#include "battle_core/control/BattleOptions.h"

namespace Modules::BattleCore {

const BattleOptions& BattleOptions::Tutorial() {
    static const BattleOptions tutorial = [] {
        BattleOptions options;
        options.TimeLimitDisabled = true;
        return options;
    }();
    return tutorial;
}

}  // namespace Modules::BattleCore
