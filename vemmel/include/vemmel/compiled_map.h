#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vemmel {

// The hash of a compiled map: FNV-1a over the key's bytes, started from the
// map's hash key and finished with a 64-bit mixer so that nearby keys spread.
constexpr std::uint64_t compiled_map_hash(std::uint64_t hash_key, std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL ^ hash_key;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ULL;
    hash ^= hash >> 33;
    return hash;
}

// Marks a slot of a compiled map that holds no entry.
inline constexpr std::uint16_t compiled_map_empty_slot = 0xffff;

// An immutable exact-match map computed at build time: the hash of a key
// picks one slot, the slot names at most one entry, and the entry's key is
// compared byte for byte. The entries keep the order they were given in.
template <class Entry>
struct CompiledMap {
    std::uint64_t hash_key = 0;
    std::span<const std::uint16_t> slots;  // entry index per slot, or empty
    std::span<const Entry> entries;        // each has a `key` (std::string_view)

    constexpr const Entry* find(std::string_view key) const {
        if (slots.empty()) {
            return nullptr;
        }
        const auto slot = slots[compiled_map_hash(hash_key, key) % slots.size()];
        if (slot == compiled_map_empty_slot || slot >= entries.size()) {
            return nullptr;
        }
        const Entry& entry = entries[slot];
        return entry.key == key ? &entry : nullptr;
    }
};

// The layout of a compiled map for these distinct keys: a hash key under
// which every key has a slot of its own, and the entry index of each slot.
// Answers nothing when no hash key is found, which for distinct keys does not
// happen in practice.
struct CompiledMapLayout {
    std::uint64_t hash_key = 0;
    std::vector<std::uint16_t> slots;
};

inline std::optional<CompiledMapLayout> compute_compiled_map_layout(
    std::span<const std::string_view> keys) {
    CompiledMapLayout layout;
    if (keys.empty() || keys.size() >= compiled_map_empty_slot) {
        return keys.empty() ? std::optional(layout) : std::nullopt;
    }
    // Twice as many slots as keys keeps the search short.
    const std::size_t slot_count = keys.size() * 2;
    for (std::uint64_t hash_key = 0; hash_key < 1'000'000; ++hash_key) {
        std::vector<std::uint16_t> slots(slot_count, compiled_map_empty_slot);
        bool distinct = true;
        for (std::size_t index = 0; index < keys.size() && distinct; ++index) {
            auto& slot = slots[compiled_map_hash(hash_key, keys[index]) % slot_count];
            distinct = slot == compiled_map_empty_slot;
            slot = static_cast<std::uint16_t>(index);
        }
        if (distinct) {
            layout.hash_key = hash_key;
            layout.slots = std::move(slots);
            return layout;
        }
    }
    return std::nullopt;
}

}  // namespace vemmel
