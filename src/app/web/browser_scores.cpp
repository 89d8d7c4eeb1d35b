#include "app/web/browser_scores.h"

#include <emscripten.h>

namespace zavok {

// The file in the page's memory is this tab's copy only: the store compares
// the record with what IndexedDB holds now, in one transaction.
EM_JS(void, KeepInBrowser, (int score), { Module.zavokStore.keep(score); });

ScoreSaving BrowserScores::Offer(std::int32_t score) {
    const ScoreSaving saved = file_.Offer(score);
    // Offered whatever this tab's copy made of it: IndexedDB decides.
    KeepInBrowser(score);
    return saved;
}

}  // namespace zavok
