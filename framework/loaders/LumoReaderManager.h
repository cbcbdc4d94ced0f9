#pragma once

#include <string>

namespace eng {
class Node;
}

// Where the scaled design canvas is put in the window. Values outside 2 to 10 act as ALIGN_NONE.
enum ALIGNTYPE : int {
    ALIGN_NONE = 1,
    ALIGN_CENTER = 2,
    ALIGN_LEFT_BOTTOM = 3,
    ALIGN_LEFT_TOP = 4,
    ALIGN_LEFT_MIDDLE = 5,
    ALIGN_TOP_MIDDLE = 6,
    ALIGN_RIGHT_BOTTOM = 7,
    ALIGN_RIGHT_TOP = 8,
    ALIGN_RIGHT_MIDDLE = 9,
    ALIGN_BOTTOM_MIDDLE = 10,
};

// How a node is scaled against its design size. Values outside 2 to 6 act as SCALE_NONE.
enum SCALETYPE : int {
    SCALE_NONE = 1,
    SCALE_COVER = 2,
    SCALE_FIT = 3,
    SCALE_STRETCH = 4,
    SCALE_WIDTH = 5,
    SCALE_HEIGHT = 6,
};

// Loads layout files and fits them to the window. The returned node is not added anywhere.
class LumoReaderManager {
  public:
    static eng::Node* getNodeFromStudio(const std::string& file, ALIGNTYPE align, SCALETYPE scale,
                                        float designWidth, float designHeight);
    static eng::Node* getNodeFromStudio680_1024(const std::string& file, ALIGNTYPE align,
                                                SCALETYPE scale);
    // The layout with its own timeline running from frame 0, looped or played once.
    static eng::Node* getActionNodeFromStudio(const std::string& file, ALIGNTYPE align,
                                              SCALETYPE scale, bool loop);

    // Shared by the skeletal loader: scales `node` by `scale`, fitting a design canvas of
    // designWidth x designHeight to the window.
    static void applyScale(eng::Node* node, SCALETYPE scale, float designWidth, float designHeight);
    // Moves `node` to its place for `align`, the canvas being designWidth x designHeight at the
    // node's current scale.
    static void applyAlign(eng::Node* node, ALIGNTYPE align, float designWidth, float designHeight);

    LumoReaderManager() = delete;
};
