// Localized texts of the first-generation screens that carry a number and a string ("%d", "%s").
#include "classic/ClassicText.h"

#include "app/LocalizedText.h"

std::string ClassicText::format(const char* key, int number, const std::string& text) {
    return formatText(LocalizedString(key), number, text);
}

std::string ClassicText::formatString(const char* key, const std::string& text) {
    return formatText(LocalizedString(key), 0, text);
}

std::string ClassicText::formatText(const std::string& format, int number, const std::string& text) {
    std::string out;
    out.reserve(format.size() + text.size() + 12);
    bool numberDone = false, textDone = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char next = format[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (next == 'd' && !numberDone) {
                out += std::to_string(number);
                numberDone = true;
                ++i;
                continue;
            }
            if (next == 's' && !textDone) {
                out += text;
                textDone = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}
