// Player-visible texts by key from "Localized_<lang>" files, with English fallback, and lettered image variants per language.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <type_traits>

// Process-wide text tables. The app wires, once, before the first lookup:
//   setLoader(fn)      - fn(bare file name such as "Localized_ja") returns the whole file, or
//                        nullopt when it cannot be read (the engine's file utilities);
//   setLanguage(code)  - the device language code ("ja", "de", ...); "en" if never set, and for
//                        anything but two or three letters (warned once);
//   setFrameExists(fn) - fn(frame name) tells whether the sprite-frame cache holds that frame.
// The first LocalizedString() call fills both tables; they never change afterwards (until
// reset()), so a returned text pointer stays valid for the life of the process. Main thread only.
class LocalizedText {
public:
    using Loader = std::function<std::optional<std::string>(const std::string& fileName)>;
    using FrameExists = std::function<bool(const std::string& frameName)>;
    using Table = std::map<std::string, std::string>;

    static void setLoader(Loader loader);
    static void setLanguage(const std::string& code);
    static const std::string& getLanguage();
    static void setFrameExists(FrameExists frameExists);

    // The key -> text pairs of one file's content (first definition of a key wins).
    static Table parse(const std::string& content);
    // The pair of one line; false for a skipped line (a comment marker anywhere, or no "=").
    static bool parseLine(const std::string& line, std::string& key, std::string& text);

    // Device-language text, else English text, else the key pointer itself.
    static const char* lookup(const char* key);
    // The text for `key` to be used as a printf format whose arguments are, in order, of the
    // kinds in `conversions` ('d' an int, 's' a C string; "sd" is a string then an int). Texts
    // come from files anyone can edit, so each candidate's conversions are checked first:
    // exactly those, in that order, each with flags, width and precision at most ("%%" is a
    // plain percent sign; '*', '$', length modifiers, %n and any other conversion are refused).
    // The device text when it fits, else the English text, else the key itself (which holds
    // no conversion); a text that does not fit is warned about once.
    static const char* format(const char* key, const char* conversions);
    // The text for `key` printed with `args` (ints and strings, in order) through the checked
    // format() whose conversions the arguments' own types give, so text and values always
    // agree whatever the files hold. Empty when printing fails.
    template <class... Args> static std::string print(const char* key, const Args&... args) {
        const char conversions[] = {(std::is_integral<Args>::value ? 'd' : 's')..., '\0'};
        return printFormat(format(key, conversions), printable(args)...);
    }
    // Whether `text` is a printf format taking exactly `conversions` (see format()).
    static bool fitsFormat(const std::string& text, const char* conversions);
    // One value to put into a text: it takes the first "%c" not yet taken whose letter is in
    // `conversions` ("d", "s", or "sd" for whichever comes first).
    struct Fill {
        const char* conversions;
        std::string value;
    };
    // `text` with its conversions filled by `values` in the order they appear, "%%" read as
    // "%". The text is never handed to printf: a conversion no value takes, flags and widths
    // included, stays as it is, so any text is safe to fill.
    static std::string fill(const std::string& text, std::initializer_list<Fill> values);
    // name + "_" + language (as "bt_make_ja") when the language is not English and that frame
    // exists, else name: a language may letter any of its images, and the rest stay English.
    static std::string frame(const char* name);

    // printf into a string, for print(): `format` must have come from format() with the
    // conversions of the arguments that follow.
    static std::string printFormat(const char* format, ...);
    // Drops the tables and the cached language decision so the next lookup loads again
    // (tests, and the desktop host switching language before the game starts). Invalidates
    // every text pointer handed out before.
    static void reset();

private:
    static int printable(int value) { return value; }
    static const char* printable(const char* text) { return text ? text : ""; }
    static const char* printable(const std::string& text) { return text.c_str(); }
};

// The text for `key` (see LocalizedText::lookup).
const char* LocalizedString(const char* key);
// The checked printf format for `key` (see LocalizedText::format).
const char* LocalizedFormat(const char* key, const char* conversions);
// The frame name to use for an image that may be lettered in the language (see LocalizedText::frame).
std::string LocalizedFrame(const char* name);
