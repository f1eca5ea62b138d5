// Localized texts of the first-generation screens that carry a number and a string ("%d", "%s").
#pragma once

#include <string>

// The texts are assets, so they are never handed to printf: the first "%d" takes the number,
// the first "%s" the string, "%%" gives "%", and anything else is left as it is.
class ClassicText {
public:
    static std::string format(const char* key, int number, const std::string& text = std::string());
    static std::string formatText(const std::string& format, int number, const std::string& text);
    static std::string formatString(const char* key, const std::string& text);
};
