// The engine's built-in (self-hosted) code kept compiled between launches. Parsing it is most of
// what a context's start costs; the engine can instead decode the compiled form it produced on an
// earlier launch. This file keeps that form in "script-engine.cache" in the writable folder, keyed
// by this library's build and the engine's version and build, so a new build never feeds the
// engine another build's bytes. A missing, stale or damaged file is ignored, written anew from the
// parse, and logged once (info for missing, warning otherwise); a write that fails is logged and
// the start goes on. What it does not do: share the cache between processes while they run, or
// clean up caches of other builds (there is one file; the next build overwrites it).
#pragma once
#include <jsapi.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace script {

constexpr const char* kSelfHostedCacheName = "script-engine.cache";

// What a start found in the folder.
enum class SelfHostedCacheState {
    Valid,     // read, checked, handed to the engine
    Missing,   // no file (the first launch)
    Stale,     // the file of another build of the library or the engine
    Damaged,   // cut short, not ours, or its bytes do not match their checksum
};
const char* selfHostedCacheStateName(SelfHostedCacheState state);

// This build's key: the library's build id, the engine's version and its library's build id, and
// the pointer size (the compiled form depends on it).
const std::string& selfHostedCacheKey();

// One cache file read into memory. The payload is 16-byte aligned within `bytes`; the engine
// borrows it, so a buffer handed to the engine is never freed.
struct SelfHostedCacheFile {
    SelfHostedCacheState state = SelfHostedCacheState::Missing;
    std::vector<uint8_t> bytes;
    std::size_t payloadOffset = 0;
    std::size_t payloadSize = 0;
    const uint8_t* payload() const { return bytes.data() + payloadOffset; }
};

// Reads and checks the file at path against key.
SelfHostedCacheFile readSelfHostedCache(const std::string& path, const std::string& key);
// Writes payload under key beside path and renames it over, so a reader sees the old file or the
// whole new one. False (errno set) when that failed.
bool writeSelfHostedCache(const std::string& path, const std::string& key, const uint8_t* payload, std::size_t size);

// JS::InitSelfHostedCode for a new context, from the cache in folder when it is valid; else the
// engine parses and the result is written there. An empty folder parses and writes nothing.
// Main thread only (the host's).
bool initSelfHostedCode(JSContext* cx, const std::string& folder);

// What the last initSelfHostedCode found (tests and benchmarks).
SelfHostedCacheState lastSelfHostedCacheState();

}  // namespace script
}  // namespace engine
