// Localized texts of the fight screens that carry one number ("%d").
#pragma once

#include <string>

class NormalText {
public:
    // The text of `key` with its first "%d" replaced by `value` and "%%" by "%". The texts are
    // assets, so they are never handed to printf: any other conversion is left as it is.
    static std::string formatInt(const char* key, int value);
    // The same on a text already looked up.
    static std::string formatIntText(const std::string& format, int value);
};
