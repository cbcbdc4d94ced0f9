/*
 * Describes how each part of the girl is stored and drawn: a row per GIRL_PART with its LumoData
 * getter and setter, and one or two pieces that say where item n goes and which files it needs.
 * isArmature decides between the two kinds of art: skeletonFile and atlasFile belong to a yes,
 * pictureFile to a no. The table is built once and then looked up by enum value or by flight key.
 */
#include "stations/makeover/GirlPartTable.h"

#include <algorithm>

#include "framework/managers/LumoData.h"

bool GirlPiece::isArmature(int n) const {
    if (!armatureFolder)
        return false;
    const bool listed =
        std::find(armatureNumbers.begin(), armatureNumbers.end(), n) != armatureNumbers.end();
    // The flag turns the list round. The dress front lists 5, 11 and 13 with the flag set, so 6 is
    // an armature and 5 a picture; the dress back lists 7 to 10 and 17 without it, so 7 is an
    // armature and 6 a picture.
    return listed != armatureUnlessListed;
}

std::string GirlPiece::pictureFile(int n) const {
    return picturePrefix + std::to_string(n) + ".png";
}

// Only for pieces with an armature folder, since a null folder or base cannot be joined to a
// string. The number goes in twice: item 10 of "shouchi" gives
// "dragonbone/shouchi10/shouchi10_ske.json".
std::string GirlPiece::skeletonFile(int n) const {
    const std::string number = std::to_string(n);
    return armatureFolder + number + "/" + armatureBase + number + "_ske.json";
}

std::string GirlPiece::atlasFile(int n) const {
    const std::string number = std::to_string(n);
    return armatureFolder + number + "/" + armatureBase + number + "_tex.json";
}

namespace {
// Pieces drawn from pictures only, and with armatures for some numbers.
GirlPiece pictures(const char* container, const char* prefix) {
    // The null folder makes isArmature answer false for every number.
    return {container, prefix, nullptr, nullptr, {}, false};
}
GirlPiece armatures(const char* container, const char* prefix, const char* folder, const char* base,
                    std::vector<int> numbers, bool unlessListed = false) {
    return {container, prefix, folder, base, std::move(numbers), unlessListed};
}

// Rows must stand in the order of GIRL_PART, because get uses the enum value as the index: a new
// part needs its row at the same position as its enum value. The dressing room's and the make-up
// table's rows for "toufa" and "yanshi" share one LumoData property each, so a choice made in one
// place is also the look in the other.
std::vector<GirlPart> makeTable() {
    using D = LumoData;
    // Front and back hair differ on purpose of their art: item 4 is a picture in front and an
    // armature behind, item 6 the other way round.
    const std::vector<int> hairFront = {1, 2, 5, 6};
    const std::vector<int> hairBack = {1, 2, 4, 5};
    const std::vector<int> ornament = {1, 10, 11, 12};
    return {
        {GIRL_TOUFA,
         "toufa",
         GIRL_ART_DRESS_UP,
         &D::getDressTouFa,
         &D::setDressTouFa,
         {armatures("girl/toufa_qian", "5/1/toufa_qian", "dragonbone/x/toufa_qian", "toufa_qian",
                    hairFront),
          armatures("girl/toufa_hou", "5/1/toufa_hou", "dragonbone/x/toufa_hou", "toufa_hou",
                    hairBack)}},
        {GIRL_TOUSHI,
         "toushi",
         GIRL_ART_DRESS_UP,
         &D::getDressTouShi,
         &D::setDressTouShi,
         {pictures("girl/toushi", "5/1/toushi")}},
        {GIRL_ERHUAN,
         "erhuan",
         GIRL_ART_DRESS_UP,
         &D::getDressErHuan,
         &D::setDressErHuan,
         {pictures("girl/erhuan", "5/1/erhuan")}},
        {GIRL_XIANGLIAN,
         "xianglian",
         GIRL_ART_DRESS_UP,
         &D::getDressXiangLian,
         &D::setDressXiangLian,
         {pictures("girl/xianglian", "5/1/xianglian")}},
        {GIRL_XIEZI,
         "xiezi",
         GIRL_ART_DRESS_UP,
         &D::getDressXieZi,
         &D::setDressXieZi,
         {pictures("girl/xie", "5/1/xie")}},
        {GIRL_LIANYIQUN,
         "lianyiqun",
         GIRL_ART_DRESS_UP,
         &D::getDressLianYiQun,
         &D::setDressLianYiQun,
         {armatures("girl/lianyiqun_qian", "5/1/yifu_qian", "dragonbone/yifu", "yifu", {5, 11, 13},
                    true),
          armatures("girl/lianyiqun_hou", "5/1/yifu_hou", "dragonbone/yifu_hou", "yifu_hou",
                    {7, 8, 9, 10, 17})}},
        {GIRL_SHOUCHI,
         "shouchi",
         GIRL_ART_DRESS_UP,
         &D::getDressShouChi,
         &D::setDressShouChi,
         {armatures("girl/shouchi", "5/1/shouchi", "dragonbone/shouchi", "shouchi", {10, 11})}},
        {GIRL_WAZI,
         "wazi",
         GIRL_ART_DRESS_UP,
         &D::getDressWaZi,
         &D::setDressWaZi,
         {pictures("girl/wazi", "5/1/wazi")}},
        {GIRL_YANSHI,
         "yanshi",
         GIRL_ART_DRESS_UP,
         &D::getDressYanShi,
         &D::setDressYanShi,
         {armatures("girl/yanshi", "5/1/yanshi", "dragonbone/x_yanshi", "x_yanshi", ornament)}},
        {GIRL_MAKEUP_TOUFA,
         "makeup_toufa",
         GIRL_ART_MAKE_UP,
         &D::getDressTouFa,
         &D::setDressTouFa,
         {armatures("toufa_qian", "4/1/toufa_qian", "dragonbone/d/toufa_qian", "toufa_qian",
                    hairFront),
          armatures("toufa_hou", "4/1/toufa_hou", "dragonbone/d/toufa_hou", "toufa_hou",
                    hairBack)}},
        {GIRL_MAKEUP_YANJING,
         "makeup_yanjing",
         GIRL_ART_MAKE_UP,
         &D::getDressYanJing,
         &D::setDressYanJing,
         {pictures("face/yanjing", "4/1/tongkong")}},
        {GIRL_MAKEUP_YANSHI,
         "makeup_yanshi",
         GIRL_ART_MAKE_UP,
         &D::getDressYanShi,
         &D::setDressYanShi,
         {armatures("yanshi", "4/1/zhuangshi", "dragonbone/d_yanshi", "d_yanshi", ornament)}},
    };
}
}  // namespace

const std::vector<GirlPart>& GirlPartTable::all() {
    // Never changed after the first call, so the row pointers given out by get and findByFlightKey
    // stay valid while the program runs.
    static const std::vector<GirlPart> table = makeTable();
    return table;
}

const GirlPart* GirlPartTable::get(GIRL_PART part) {
    const std::vector<GirlPart>& table = all();
    // With twelve rows, 11 is the last index that passes; GIRL_PART_COUNT, which is 12, gives
    // null.
    if (part < 0 || static_cast<size_t>(part) >= table.size())
        return nullptr;
    return &table[part];
}

const GirlPart* GirlPartTable::findByFlightKey(const std::string& key) {
    // The first match wins, so each row needs a flight key of its own; that is why the make-up
    // rows carry the "makeup_" prefix.
    for (const GirlPart& row : all()) {
        if (key == row.flightKey)
            return &row;
    }
    return nullptr;
}
