#pragma once
#include <filesystem>
#include <optional>
#include <string>

// Where and how play records are uploaded. Read from a configuration file of the user
// (CABINDRILL_STUDY_CONFIG, else $XDG_CONFIG_HOME/cabindrill/study.json):
//   { "endpoint": "https://...", "user": "...", "password": "...", "key": "16 characters" }
// There are no built-in credentials. Without an endpoint nothing is uploaded; without a
// key one is generated once and kept beside the file, readable by the user alone.
struct StudyConfig {
    std::string endpoint;
    std::string user;
    std::string password;
    std::string key;       // the record cipher key; empty when refused
    // The generated key of this user, when one exists: records saved before a study key
    // was configured are enciphered with it and are still read.
    std::string localKey;
    std::string keyError;  // why the configured key was refused

    bool canUpload() const { return !endpoint.empty() && !key.empty(); }
    bool canStore() const { return !key.empty(); }

    static std::filesystem::path ConfigFolder();
    static std::filesystem::path ConfigPath();
    // Reads the configuration (once per call); problems are logged without secrets.
    static StudyConfig Load();
    // 16 printable ASCII characters the cipher takes (halves that differ beyond their
    // parity bits); the reason otherwise.
    static std::optional<std::string> CheckKey(const std::string& key);
};
