// Which screen runs, and the flags, choices and music of the screens.
#pragma once
#include <cstdint>

#include "platform/platform.h"
#include "shell/fields.h"

namespace zavok {

enum class Screen : std::uint8_t { Title, Options, Intro, Level, GameOver, Credits, Exit };

const char* ScreenName(Screen s);

struct Flow {
    Screen screen = Screen::Title;
    bool frameLeft = false;  // the current frame entered another screen: nothing more of it runs
    int exitStatus = 0;
    std::uint8_t titleActive = 1, optionsActive = 0;
    std::int32_t introActive = 0;
    std::uint8_t levelActive = 1, gameOverActive = 0;
    std::int32_t creditsActive = 0;
    std::uint8_t titleChoice = 0;
    std::int32_t optionsChoice = 0;
    std::uint8_t useKeyboard = 1, useJoypad = 0;
    PlaybackId titleMusicChannel = 0, gameMusicChannel = 0;
    std::int32_t introFrames = 0;

    // The flag of each screen but the end, which has none.
    void SetActive(Screen s, int on) {
        switch (s) {
            case Screen::Title: titleActive = static_cast<std::uint8_t>(on); break;
            case Screen::Options: optionsActive = static_cast<std::uint8_t>(on); break;
            case Screen::Intro: introActive = on; break;
            case Screen::Level: levelActive = static_cast<std::uint8_t>(on); break;
            case Screen::GameOver: gameOverActive = static_cast<std::uint8_t>(on); break;
            case Screen::Credits: creditsActive = on; break;
            case Screen::Exit: break;
        }
    }

    template <class V>
    static void Fields(V&& v) {
        v("screen", &Flow::screen, kUndumped, 0);
        v("frameLeft", &Flow::frameLeft, kUndumped, kUnhashed);
        v("exitStatus", &Flow::exitStatus, kUndumped, kUnhashed);
        v("titleActive", &Flow::titleActive, kUndumped, 1);
        v("optionsActive", &Flow::optionsActive, kUndumped, 2);
        v("introActive", &Flow::introActive, kUndumped, 3);
        v("levelActive", &Flow::levelActive, kUndumped, 4);
        v("gameOverActive", &Flow::gameOverActive, kUndumped, 5);
        v("creditsActive", &Flow::creditsActive, kUndumped, 6);
        v("titleChoice", &Flow::titleChoice, kUndumped, 7);
        v("optionsChoice", &Flow::optionsChoice, kUndumped, 8);
        v("useKeyboard", &Flow::useKeyboard, kUndumped, 9);
        v("useJoypad", &Flow::useJoypad, kUndumped, 10);
        v("titleMusicChannel", &Flow::titleMusicChannel, kUndumped, kUnhashed);
        v("gameMusicChannel", &Flow::gameMusicChannel, kUndumped, kUnhashed);
        v("introFrames", &Flow::introFrames, kUndumped, 11);
    }
};

// One run of the level: its clock, the score and the lives. The best score
// outlives the runs.
struct Run {
    std::int32_t levelFrame = 0;
    std::int32_t levelStartMs = 0;  // set from the clock when the level starts
    std::int32_t score = 0;
    std::int32_t lives = 3;
    std::int32_t bestScore = 0;

    template <class V>
    static void Fields(V&& v) {
        v("levelFrame", &Run::levelFrame, kNewGame | kDumpHead, 12);
        v("levelStartMs", &Run::levelStartMs, kUndumped, kUnhashed);
        v("score", &Run::score, kNewGame | kDumpHead, 13);
        v("lives", &Run::lives, kNewGame | kDumpHead, 14);
        v("bestScore", &Run::bestScore, kDumpHead, 15);
    }
};

}  // namespace zavok
