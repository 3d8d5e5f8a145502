/*
 * Places children in a row-by-row grid and animates keyed items between layouts. Layout either
 * puts each child straight on its cell or records start and target positions, which Update then
 * blends frame by frame until the slide ends. Both share a map from item key to last position:
 * Layout reads it for the starts and rebuilds it, and Update refreshes it with the final
 * positions. Start and target entries are matched to children by index.
 */
#include "frame/SimpleGrid.h"

#include "frame/UiPlacement.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace Modules::Common {

namespace eng = Platform::Engine;

// The index fills a row from left to right, then moves down, with y negated so that rows descend.
// With the default values, index 7 is column 2, row 1: x = 12 + 136 * 2 = 284, y = -(-5 + 193) =
// -188. A UnitVerticalCount below 1 acts as 1, which also avoids dividing by zero.
eng::Vector3 SimpleGrid::CellOf(std::int32_t index) const {
    const std::int32_t perRow = std::max(1, UnitVerticalCount);
    const auto column = static_cast<float>(index % perRow);
    const auto row = static_cast<float>(index / perRow);
    return {Offset.x + UnitSize.x * column, -(Offset.y + UnitSize.y * row), 0};
}

void SimpleGrid::Place(eng::Transform& child, eng::Vector3 local) const { PlaceLocal(child, local); }

eng::Vector3 SimpleGrid::Placed(const eng::Transform& child) const { return PlacedLocal(child); }

void SimpleGrid::Layout(bool resizeParent, bool noTween) {
    auto& container = GetTransform();
    // Without a hint function no item can be matched to an earlier place. The sliding path below
    // may therefore call _hintFunc untested.
    const bool immediate = noTween || !_hintFunc;
    _numChildren = static_cast<std::int32_t>(container.ChildCount());
    const auto count = static_cast<std::size_t>(_numChildren);
    // An immediate layout also cancels a slide in progress.
    if (immediate) {
        _onTween = false;
        _firstPos.clear();
        _targetPos.clear();
    } else {
        _onTween = true;
        _tweenValue = 0;
        if (_firstPos.size() < count) {
            _firstPos.resize(count);  // reused while large enough
            _targetPos.resize(count);
        }
    }
    // The new map is built apart from the old one, which is still being read for start positions.
    // After the swap, keys absent from this layout are forgotten.
    _lastPositionByHintNext.clear();
    for (std::size_t i = 0; i < count; ++i) {
        auto& child = container.GetChild(i);
        const eng::Vector3 cell = CellOf(static_cast<std::int32_t>(i));
        if (immediate) {
            Place(child, cell);
            // Keys are recorded even without a slide, so the next animated layout has places to
            // start from.
            if (_hintFunc) {
                const std::int32_t key = _hintFunc(child.GetGameObject());
                if (key >= 0) {
                    _lastPositionByHintNext[key] = cell;
                }
            }
            continue;
        }
        const std::int32_t key = _hintFunc(child.GetGameObject());
        // An item with no key, or with a key not seen in the last layout, starts on its own cell
        // and so does not move.
        eng::Vector3 start = cell;
        if (key >= 0) {
            if (auto it = _lastPositionByHint.find(key); it != _lastPositionByHint.end()) {
                start = it->second;
            }
            // Stores the start, not the target, until the slide completes. If an item sliding from
            // x = 12 to x = 148 is laid out again midway, it starts from 12 once more.
            _lastPositionByHintNext[key] = start;
        }
        _firstPos[i] = start;
        _targetPos[i] = cell;
        Place(child, start);
    }
    std::swap(_lastPositionByHint, _lastPositionByHintNext);
    _lastPositionByHintNext.clear();

    if (resizeParent) {
        auto* rect = GetGameObject().GetComponent<eng::RectTransform>();
        auto* parentRect = rect != nullptr ? rect->ParentRect() : nullptr;
        if (rect == nullptr || parentRect == nullptr) {
            throw std::logic_error("SimpleGrid.Layout: resizing needs a rectangle and a rectangle parent");
        }
        const std::int32_t perRow = std::max(1, UnitVerticalCount);
        // Rounds up to whole rows: 11 children at 5 per row give (11 + 4) / 5 = 3.
        const std::int32_t rows = (_numChildren + perRow - 1) / perRow;
        // The upper edge's offset from the anchor: the anchored position plus the part of the
        // height above the pivot. It is subtracted below, so a grid hanging lower makes the parent
        // taller.
        const float offsetMaxY = rect->AnchoredPosition().y + rect->SizeDelta().y * (1 - rect->Pivot().y);
        parentRect->SetSizeDelta(
            {parentRect->SizeDelta().x, 2 * Offset.y - offsetMaxY + UnitSize.y * static_cast<float>(rows)});
    }
}

void SimpleGrid::Update() {
    if (!_onTween) {
        return;
    }
    _tweenValue = std::min(1.0f, _tweenValue + GetEngine().GetTime().DeltaTime() / _TweenDuration);
    const bool ended = _tweenValue >= 1;
    auto& container = GetTransform();
    // Children may have been added or removed since Layout, and the reused buffers may be longer
    // than the last layout, so the smallest count bounds the indexing.
    const std::size_t count = std::min({container.ChildCount(), static_cast<std::size_t>(_numChildren), _firstPos.size()});
    // Runs from 0 to -2 as the tween value goes from 0 to 1, and half of it, negated, is the
    // fraction travelled: about 0.15 at a quarter of the time, 0.5 at half.
    const float wave = std::cos(std::numbers::pi_v<float> * _tweenValue) - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const auto a = _firstPos[i];
        const auto b = _targetPos[i];
        Place(container.GetChild(i), {-(b.x - a.x) / 2 * wave + a.x, -(b.y - a.y) / 2 * wave + a.y,
                                      -(b.z - a.z) / 2 * wave + a.z});
    }
    if (!ended) {
        return;
    }
    _onTween = false;
    if (_hintFunc) {
        // The slide is complete, so the reached positions replace the starts kept by Layout and
        // become the starts of the next one.
        _lastPositionByHintNext.clear();
        for (std::size_t i = 0; i < count; ++i) {
            auto& child = container.GetChild(i);
            const std::int32_t key = _hintFunc(child.GetGameObject());
            if (key >= 0) {
                _lastPositionByHintNext[key] = Placed(child);
            }
        }
        std::swap(_lastPositionByHint, _lastPositionByHintNext);
        _lastPositionByHintNext.clear();
    }
}

}  // namespace Modules::Common
