// Localized texts of the fight screens that carry one number ("%d").
#include "normal/NormalText.h"

#include "common/LocalizedText.h"

std::string NormalText::formatInt(const char* key, int value) { return formatIntText(LocalizedString(key), value); }

std::string NormalText::formatIntText(const std::string& format, int value) {
    return LocalizedText::fill(format, {{"d", std::to_string(value)}});
}
