// Localized texts of the fight screens that carry one number ("%d").
#include "normal/NormalText.h"

#include "app/LocalizedText.h"

std::string NormalText::formatInt(const char* key, int value) { return formatIntText(LocalizedString(key), value); }

std::string NormalText::formatIntText(const std::string& format, int value) {
    std::string out;
    out.reserve(format.size() + 12);
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char next = format[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (next == 'd' && !filled) {
                out += std::to_string(value);
                filled = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}
