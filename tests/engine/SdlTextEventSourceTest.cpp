// SDL's text events reaching an edit box, and which keys still reach the game while typing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/SdlTextEventSource.h"

namespace {

// Keeps SDL's own text input untouched: only the routing of events is under test.
class Source : public eng::SdlTextEventSource {
public:
    // Escape and F12 are the pass keys: they stay with the game even while a box is being edited.
    Source() : SdlTextEventSource({SDLK_ESCAPE, SDLK_F12}) {}

protected:
    void platformStart() override {}
    void platformStop() override {}
    void platformSetRect(const eng::Rect&) override {}
};

// Writes each call into one string, with its text and a closing semicolon, so a single comparison
// checks order, arguments and the absence of extra calls.
struct Box : eng::TextInputListener {
    std::string log;
    void insertText(const std::string& s) override { log += "text:" + s + ";"; }
    void setCompositionText(const std::string& s) override { log += "comp:" + s + ";"; }
    void deleteBackward() override { log += "back;"; }
    void returnPressed() override { log += "return;"; }
};

// The type may also be a non-key event, as in the mouse case below. The members of the SDL_Event
// union share their leading type field, so filling in the key part leaves it intact.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
}

TEST(SdlTextEventSource, TypingGoesToTheBoxAndOnlyThePassKeysReachTheGame) {
    Source source;
    Box box;
    EXPECT_FALSE(source.handleEvent(keyEvent(SDL_KEYDOWN, SDLK_a))) << "no box edited: the game has every key";

    source.start(&box);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "é", sizeof text.text.text);
    SDL_Event editing{};
    editing.type = SDL_TEXTEDITING;
    SDL_strlcpy(editing.edit.text, "ka", sizeof editing.edit.text);
    // True means the source took the event and the game should not see it.
    EXPECT_TRUE(source.handleEvent(editing));
    EXPECT_TRUE(source.handleEvent(text));
    EXPECT_TRUE(source.handleEvent(keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE)));
    EXPECT_TRUE(source.handleEvent(keyEvent(SDL_KEYDOWN, SDLK_KP_ENTER)));
    EXPECT_EQ(box.log, "comp:ka;comp:;text:é;back;return;") << "committed text clears the pre-edit first";

    struct Case {
        Uint32 type;
        SDL_Keycode sym;
        bool taken;
    };
    // Releases follow the same rule as presses, and the arrow key is taken although it is not
    // text. A mouse press stays with the game during editing.
    const Case cases[] = {
        {SDL_KEYDOWN, SDLK_z, true},     {SDL_KEYUP, SDLK_z, true},       {SDL_KEYDOWN, SDLK_ESCAPE, false},
        {SDL_KEYUP, SDLK_ESCAPE, false}, {SDL_KEYDOWN, SDLK_F12, false},  {SDL_KEYUP, SDLK_F12, false},
        {SDL_KEYDOWN, SDLK_LEFT, true},  {SDL_MOUSEBUTTONDOWN, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(source.handleEvent(keyEvent(c.type, c.sym)), c.taken) << c.type << " " << c.sym;
    // The box is destroyed before the source, as locals go in reverse order, so editing ends while
    // the box still exists.
    source.stop();
}

} // namespace
