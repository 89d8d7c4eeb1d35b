// Which screen runs, and the flags, choices and music of the screens.
#pragma once
#include <cstdint>

#include "platform/platform.h"
#include "core/fields.h"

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
    std::int32_t levelIndex = 0;  // the level played or next to be, in the game's list
    std::uint8_t continuing = 0;  // the coming level goes on with the game (not a new game)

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
        v("levelIndex", &Flow::levelIndex, kUndumped, HashedFrom(2, 53));
        v("continuing", &Flow::continuing, kUndumped, kUnhashed);
    }
};

}  // namespace zavok
