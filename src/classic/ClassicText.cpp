// Localized texts of the first-generation screens that carry a number and a string ("%d", "%s").
#include "classic/ClassicText.h"

#include "common/LocalizedText.h"

std::string ClassicText::format(const char* key, int number, const std::string& text) {
    return formatText(LocalizedString(key), number, text);
}

std::string ClassicText::formatString(const char* key, const std::string& text) {
    return formatText(LocalizedString(key), 0, text);
}

std::string ClassicText::formatText(const std::string& format, int number, const std::string& text) {
    return LocalizedText::fill(format, {{"d", std::to_string(number)}, {"s", text}});
}
