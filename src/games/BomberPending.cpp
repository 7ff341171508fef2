// TEMPORARY: stand-ins for the bomber game's interface until the game itself is merged; this file
// goes then. No town is listed and no game starts.
#include "BomberGame.h"

void LoadTowns() {}

const std::vector<TTownItem>& TownList() {
    static const std::vector<TTownItem> none;
    return none;
}

bool StartBomberGame(const std::string&, const std::string&, int, int) {
    return false;
}

void StartBomberFromCourse(const std::string&, const std::string&, int) {}

TBomberTopTenForm* ShowBomberTopTen(int, int) {
    return nullptr;
}
