// A host bridge for tests: answers from fields and keeps every call in order.
#pragma once

#include "common/HostBridge.h"

#include <string>
#include <vector>

// Each call is kept as "Name(arg,arg,...)" so a test can compare whole sequences.
class RecordingHostBridge : public HostBridge {
public:
    std::string language = "en";
    std::string modelName = "TestPhone";
    std::string osVersion = "1.0";
    bool networked = true;
    bool installed = true;
    bool logined = true;
    // Grows in call order, queries included, and no method here empties it, so a test that wants
    // only later calls must clear it itself.
    std::vector<std::string> calls;

    // The calls whose text starts with `prefix` ("RegistLocalPush", "RemoveLocalPush").
    std::vector<std::string> callsOf(const std::string& prefix) const {
        // The text must match up to the opening parenthesis, so a shorter prefix finds nothing:
        // "Share" matches neither "ShareWithText(...)" nor "ShareWithImage(...)". The size check
        // comes before the index, so a call no longer than the prefix is skipped. Results are
        // copies in call order.
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0 && c.size() > prefix.size() && c[prefix.size()] == '(')
                out.push_back(c);
        return out;
    }

    void SetDisplay(int w, int h, int mode, bool fit) override {
        // Numbers are written in decimal and flags as words, without spaces: SetDisplay(960, 640,
        // 0, true) is kept as "SetDisplay(960,640,0,true)". Expected strings in tests depend on
        // this exact form.
        add("SetDisplay(" + n(w) + "," + n(h) + "," + n(mode) + "," + b(fit) + ")");
    }
    std::string GetLanguage() override {
        add("GetLanguage()");
        return language;
    }
    std::string GetModelName() override {
        add("GetModelName()");
        return modelName;
    }
    std::string GetOSVersion() override {
        add("GetOSVersion()");
        return osVersion;
    }
    bool IsNetworked() override {
        // Queries are logged before they answer, so a check of the whole sequence has to count
        // them too.
        add("IsNetworked()");
        return networked;
    }
    void OpenURL(const std::string& url) override { add("OpenURL(" + url + ")"); }
    void ShareWithText(const std::string& text) override { add("ShareWithText(" + text + ")"); }
    void ShareWithImage(const std::string& text, const std::string& path) override {
        // Text goes in unescaped. A comma or line break in it stays as it is, so compare the whole
        // string instead of splitting it at commas.
        add("ShareWithImage(" + text + "," + path + ")");
    }
    bool IsInstalled(const std::string& p) override {
        add("IsInstalled(" + p + ")");
        return installed;
    }
    void ExecApp(const std::string& p) override { add("ExecApp(" + p + ")"); }
    bool IsLoginedLeaderBoard() override {
        add("IsLoginedLeaderBoard()");
        return logined;
    }
    bool IsLoginedAchievement() override {
        add("IsLoginedAchievement()");
        // Shares its field with IsLoginedLeaderBoard, so a test cannot sign in to one service and
        // not the other.
        return logined;
    }
    void LoginLeaderBoard() override { add("LoginLeaderBoard()"); }
    void LoginAchievement() override { add("LoginAchievement()"); }
    void ShowAchievement() override { add("ShowAchievement()"); }
    void SendScore(const std::string& id, int score) override { add("SendScore(" + id + "," + n(score) + ")"); }
    void ShowLeaderBoard(const std::string& id) override { add("ShowLeaderBoard(" + id + ")"); }
    void ResetAchievements() override { add("ResetAchievements()"); }
    void AddAchievements(const std::string& id, int percent) override {
        add("AddAchievements(" + id + "," + n(percent) + ")");
    }
    void SendAchievements() override { add("SendAchievements()"); }
    void RegistLocalPush(const std::string& text, int seconds, int id) override {
        add("RegistLocalPush(" + text + "," + n(seconds) + "," + n(id) + ")");
    }
    void RemoveLocalPush(int first, int last) override { add("RemoveLocalPush(" + n(first) + "," + n(last) + ")"); }
    void ShowReviewAlert() override { add("ShowReviewAlert()"); }
    void CheckUMP() override { add("CheckUMP()"); }

private:
    // Takes the string by value and moves it, since the callers build a temporary for it.
    void add(std::string call) { calls.push_back(std::move(call)); }
    static std::string n(int v) { return std::to_string(v); }
    static std::string b(bool v) { return v ? "true" : "false"; }
};
