#pragma once

#include <vector>

// One stop of the station map.
struct MAP_TYPE {
    int id = 0;  // stop number 1 to 6
    bool open = false;
};

// The six map stops and whether each can be chosen.
class MapManager {
  public:
    static MapManager* getInstance();

    void onInitMap();
    // Opens a closed stop and stores every stop's flag; an open or unknown stop is left alone.
    void onOpenMap(int stop);
    // A copy of the stop's entry; an unknown stop reads as closed.
    MAP_TYPE getMap(int stop) const;
    std::vector<MAP_TYPE>& getMapList() { return maps_; }

  private:
    MapManager();
    ~MapManager() = default;

    std::vector<MAP_TYPE> maps_;
};
