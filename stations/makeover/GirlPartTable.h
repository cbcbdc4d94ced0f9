#pragma once

#include <string>
#include <vector>

class LumoData;

// The parts of the girl figure that the builders fill, one row each in GirlPartTable.
enum GIRL_PART : int {
    GIRL_TOUFA = 0,
    GIRL_TOUSHI,
    GIRL_ERHUAN,
    GIRL_XIANGLIAN,
    GIRL_XIEZI,
    GIRL_LIANYIQUN,
    GIRL_SHOUCHI,
    GIRL_WAZI,
    GIRL_YANSHI,
    GIRL_MAKEUP_TOUFA,
    GIRL_MAKEUP_YANJING,
    GIRL_MAKEUP_YANSHI,
    GIRL_PART_COUNT,
};

// The art a part is drawn from: the make-up table's own, or the dressing room's (also the
// show's).
enum GIRL_ART : int {
    GIRL_ART_MAKE_UP = 1,
    GIRL_ART_DRESS_UP = 2,
};

// One container of a part and how item n is drawn into it: a picture, prefix + n + ".png", or
// for the armature numbers the skeleton folder + n + "/" + base + n + "_ske.json" with its
// "_tex.json" atlas beside it.
struct GirlPiece {
    const char* container;  // path from the screen's UI node
    const char* picturePrefix;
    const char* armatureFolder;  // null: pictures only
    const char* armatureBase;
    std::vector<int> armatureNumbers;
    // The armature numbers are the exceptions: every other number is an armature.
    bool armatureUnlessListed = false;

    bool isArmature(int n) const;
    std::string pictureFile(int n) const;
    std::string skeletonFile(int n) const;
    std::string atlasFile(int n) const;
};

// One part of the figure: the key its list icon's flight carries, its art, the item number's
// property in LumoData (a value below 1 leaves the part empty) and its containers, front first.
// The front container is the flight's target and gets the sparkles.
struct GirlPart {
    GIRL_PART part;
    const char* flightKey;
    GIRL_ART art;
    int (LumoData::*getter)() const;
    void (LumoData::*setter)(int);
    std::vector<GirlPiece> pieces;
};

// What every figure builder, the flying icon's landing and the item lists read about the parts.
class GirlPartTable {
  public:
    static const std::vector<GirlPart>& all();
    // The row of `part`; GIRL_PART_COUNT and beyond give null.
    static const GirlPart* get(GIRL_PART part);
    // The row whose flight key is `key`, or null.
    static const GirlPart* findByFlightKey(const std::string& key);

    GirlPartTable() = delete;
};
