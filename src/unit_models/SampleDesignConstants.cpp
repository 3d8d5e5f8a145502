#include "unit_models/SampleDesignConstants.h"

namespace Modules::UnitModels {

GameDesignFrontEndConstants SampleGameDesignFrontEndConstants() {
    GameDesignFrontEndConstants constants;
    // The first battle teaches ground units, a building and a spell; the second adds fliers.
    constants.TutorialDeckCardIdList1 = {2, 3, 5, 7, 9, 10, 13, 1};
    constants.TutorialDeckCardIdList2 = {2, 5, 6, 8, 9, 11, 18, 48};
    return constants;
}

}  // namespace Modules::UnitModels
