// The best score in a web page: "Scores.dat" in the page's working folder,
// which is kept in the browser's IndexedDB (see store.js).
#pragma once
#include "shell/scores.h"

namespace zavok {

// Reads and writes the file as on the desktop; a record is then also handed
// to the page's store, which keeps it in IndexedDB unless another tab of the
// game has kept a higher one there meanwhile.
class BrowserScores : public BestScoreStore {
public:
    ScoreReading Read() override { return file_.Read(); }
    ScoreSaving Offer(std::int32_t score) override;
    std::string Name() const override { return "the browser's " + file_.Name(); }

private:
    ScoreFile file_{"."};
};

}  // namespace zavok
