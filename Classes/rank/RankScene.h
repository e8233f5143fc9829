// The ranking boards 101 to 103 of InfoData rows. One object for the process.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace engine {
class Node;
class Texture;
}  // namespace engine

struct InfoData {
    bool isOwn = false;
    std::string name;
    engine::Texture* avatar = nullptr;   // not owned
    std::string avatarUrl;
    std::string deviceId;
    int rank = 0;
    int score = 0;
    std::string extra;

    InfoData() = default;
    InfoData(const InfoData& other) = default;
    InfoData& operator=(const InfoData& other) = default;
};

class RankScene {
public:
    static RankScene* getInstance();

    void rankMainPage(int board);
    void rankSort(int board);
    // The player's own row, or null (no board has been fetched yet).
    InfoData* getUserData(int board);
    InfoData* getUserData(int index, int board);
    engine::Texture* getIcon(int kind);
    engine::Node* getTouXiang(engine::Texture* texture);
    engine::Node* rankBanner(InfoData* row, int style, int board);
    void sumbitUserScore(int score, int board);

    // Scores handed to sumbitUserScore, by board, in call order.
    const std::vector<int>& submitted(int board) { return submitted_[board]; }

private:
    RankScene() = default;
    std::map<int, std::vector<InfoData>> boards_;
    std::map<int, std::vector<int>> submitted_;
};
