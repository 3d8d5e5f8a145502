#pragma once
// Stand-in model content for the packer: every unit, stage and book is built from one row of the
// checked-in model table (data/assetbundles/models.txt) as coloured boxes and cylinders, with a
// controller made from the unit motion table. Rows:
//   unit <Name> <box|cylinder> <width> <height> <depth> <r> <g> <b> [view=Kind,...] [ranged] [bomb]
//        [laser] [bowl] [needle] [spell=<seconds of its own motion>] [item=<item name>:<view kind>]...
//        [look=<silhouette>]       (the parts beside the body: knight, archer, goblin, giant, drake,
//                                  imp, ...; by default from the view kind; every unit that fights
//                                  also stands on a plate in its side's colour)
//                                  (bomb: the ranged unit's shots are shown as lobbed bombs;
//                                  laser: as beams with three variants; bowl: its "Bowl" items
//                                  roll a ball; needle: the spell's "NeedleItem" is a falling spike)
//   stage <N> <r> <g> <b>          ground colour of "stages/stage_N"
//   book <r> <g> <b>               the chest book model ("books/book")
//   chest <T> <r> <g> <b>          the book material of chest type T ("books/bookT")
// Lines starting with "#" and blank lines are skipped.

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace ZvBundlePack {

struct Asset {
    std::string Type;
    std::string Name;
    std::string Text;
};

struct Bundle {
    std::string Name;
    std::vector<Asset> Assets;
};

// The bundles of the table in row order, "units/_dependencies" first; false with a message on a
// row that does not read.
bool BuildModelBundles(std::istream& table, std::vector<Bundle>& out, std::string& error);

}  // namespace ZvBundlePack
