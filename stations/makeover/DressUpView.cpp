#include "stations/makeover/DressUpView.h"

#include "screens/MapManager.h"

void DressUpView::onRun() {
    MapManager::getInstance()->onOpenMap(6);
}
