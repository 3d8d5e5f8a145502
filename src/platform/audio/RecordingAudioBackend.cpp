/*
 * Makes no sound: Play turns a registered item into an entry of the played list, and the later
 * calls by handle, item or category edit such entries. Stopping clears an entry's Playing flag but
 * keeps the entry, so the list stays a full history until it is cleared. An item lives in the item
 * map and its name also in its category's list, and AddItem and RemoveItem change both together.
 * Category volume and pause are stored for reading back; they neither hold back a play nor alter a
 * recorded sound.
 */
#include "platform/audio/RecordingAudioBackend.h"

#include <algorithm>

namespace Platform::Audio {

RecordingAudioBackend::RecordingAudioBackend(std::vector<std::string> categories) {
    // This is the one place categories are created; a repeated name is ignored by emplace.
    for (auto& name : categories) _categories.emplace(std::move(name), Category{});
}

std::optional<SoundHandle> RecordingAudioBackend::Play(std::string_view item) {
    const auto it = _items.find(item);
    if (it == _items.end() || it->second.Item.SubItems.empty()) return std::nullopt;
    Registered& r = it->second;
    const double now = _now();
    // With a minimum of 0.5 and a last play at 10.0, a play at 10.25 is refused and one at 10.5
    // starts. A refused play leaves LastPlay alone, so repeated attempts don't prolong the wait.
    // Under the default clock, which stays at 0, an item with a positive minimum plays once.
    if (r.LastPlay && now - *r.LastPlay < r.Item.MinTimeBetweenPlays) return std::nullopt;
    r.LastPlay = now;
    std::size_t index = 0;
    const std::size_t count = r.Item.SubItems.size();
    if (r.Item.Pick == PickMode::Sequence) {
        index = r.NextSequence % count;
        // Three sub-items play as 0, 1, 2, 0; the position is kept per item.
        r.NextSequence = (index + 1) % count;
    } else if (r.Item.Pick == PickMode::Random) {
        // Both bounds are inclusive, hence count - 1; the early return for an item without
        // sub-items keeps this from wrapping.
        index = std::uniform_int_distribution<std::size_t>(0, count - 1)(_random);
    }
    const SubItem& sub = r.Item.SubItems[index];
    PlayedSound sound;
    sound.Handle = _nextHandle++;
    // The entry copies names and values, so it stays readable after the item is removed.
    sound.Category = r.Category;
    sound.Id = r.Item.Name;
    // A sub-item without a clip still counts as played, under an empty clip name.
    sound.Clip = sub.Clip ? sub.Clip->Name : std::string();
    sound.Volume = sub.Volume;
    sound.Loop = r.Item.Loop;
    _played.push_back(sound);
    return sound.Handle;
}

bool RecordingAudioBackend::IsKnownItem(std::string_view item) const { return _items.find(item) != _items.end(); }

void RecordingAudioBackend::StopItem(std::string_view item) {
    // Goes through the whole list because one item may have several sounds playing at once.
    for (auto& s : _played) {
        if (s.Id == item) s.Playing = false;
    }
}

void RecordingAudioBackend::StopAll() {
    for (auto& s : _played) s.Playing = false;
}

void RecordingAudioBackend::StopCategory(std::string_view category) {
    for (auto& s : _played) {
        if (s.Category == category) s.Playing = false;
    }
}

void RecordingAudioBackend::PauseCategory(std::string_view category) {
    // Logged even for an unknown category, where the call changes nothing else.
    _pauseLog.push_back("pause " + std::string(category));
    if (auto it = _categories.find(category); it != _categories.end()) it->second.Paused = true;
}

void RecordingAudioBackend::UnpauseCategory(std::string_view category) {
    _pauseLog.push_back("unpause " + std::string(category));
    if (auto it = _categories.find(category); it != _categories.end()) it->second.Paused = false;
}

float RecordingAudioBackend::GetCategoryVolume(std::string_view category) const {
    const auto it = _categories.find(category);
    return it == _categories.end() ? 0.0f : it->second.Volume;
}

void RecordingAudioBackend::SetCategoryVolume(std::string_view category, float volume) {
    if (auto it = _categories.find(category); it != _categories.end()) it->second.Volume = volume;
}

bool RecordingAudioBackend::HasCategory(std::string_view category) const {
    return _categories.find(category) != _categories.end();
}

std::vector<std::string> RecordingAudioBackend::CategoryItems(std::string_view category) const {
    const auto it = _categories.find(category);
    return it == _categories.end() ? std::vector<std::string>{} : it->second.Items;
}

bool RecordingAudioBackend::AddItem(std::string_view category, AudioItem item) {
    const auto cat = _categories.find(category);
    // Item names are unique across all categories, since one map holds them all.
    if (cat == _categories.end() || _items.find(item.Name) != _items.end()) return false;
    cat->second.Items.push_back(item.Name);
    // The key is copied first because the item itself is moved in the same emplace call.
    std::string name = item.Name;
    _items.emplace(std::move(name), Registered{std::string(category), std::move(item), 0, std::nullopt});
    return true;
}

bool RecordingAudioBackend::RemoveItem(std::string_view item) {
    const auto it = _items.find(item);
    if (it == _items.end()) return false;
    if (auto cat = _categories.find(it->second.Category); cat != _categories.end()) {
        auto& items = cat->second.Items;
        // Compares with the map's own key, which stays valid until the item is erased below;
        // sounds already recorded are not touched.
        items.erase(std::remove(items.begin(), items.end(), it->first), items.end());
    }
    _items.erase(it);
    return true;
}

void RecordingAudioBackend::UnloadClips(const AudioItem& item) {
    for (const auto& sub : item.SubItems) {
        // The flag sits on the shared clip, so a clip used by two sub-items, or unloaded twice, is
        // counted once.
        if (sub.Clip && sub.Clip->Loaded) {
            sub.Clip->Loaded = false;
            ++_unloadedClips;
        }
    }
}

// The pointer goes into a vector: use it at once, as the next Play or a clear may invalidate it.
PlayedSound* RecordingAudioBackend::Find(SoundHandle sound) {
    for (auto& s : _played) {
        if (s.Handle == sound) return &s;
    }
    return nullptr;
}

const PlayedSound* RecordingAudioBackend::Sound(SoundHandle sound) const {
    // Casting const away lets both lookups share one search; Find itself modifies nothing.
    return const_cast<RecordingAudioBackend*>(this)->Find(sound);
}

const AudioItem* RecordingAudioBackend::Item(std::string_view item) const {
    const auto it = _items.find(item);
    // Map nodes don't move, so the pointer holds until this item is removed, even when others are
    // added.
    return it == _items.end() ? nullptr : &it->second.Item;
}

bool RecordingAudioBackend::IsCategoryPaused(std::string_view category) const {
    const auto it = _categories.find(category);
    return it != _categories.end() && it->second.Paused;
}

float RecordingAudioBackend::GetVolume(SoundHandle sound) const {
    const auto* s = Sound(sound);
    return s ? s->Volume : 0.0f;
}

void RecordingAudioBackend::SetVolume(SoundHandle sound, float volume) {
    if (auto* s = Find(sound)) s->Volume = volume;
}

void RecordingAudioBackend::SetPan(SoundHandle sound, float pan) {
    if (auto* s = Find(sound)) s->Pan = pan;
}

void RecordingAudioBackend::Stop(SoundHandle sound) {
    if (auto* s = Find(sound)) s->Playing = false;
}

bool RecordingAudioBackend::IsPlaying(SoundHandle sound) const {
    const auto* s = Sound(sound);
    // No sound ends with time: looping or not, it counts as playing until a stop call reaches it.
    return s && s->Playing;
}

}  // namespace Platform::Audio
