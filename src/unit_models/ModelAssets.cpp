/*
 * Turns line-based text for models, animator controllers, unit settings and materials into engine
 * objects. Each FromBytes splits its bytes with Lines and Words and lets the first word of a line
 * decide its meaning. A ModelAsset keeps its components as plain text fields;
 * ModelComponentRegistry::Build later makes the template from them, first creating all nodes, then
 * running a maker for each component, then the finishers that need the complete hierarchy. The
 * registry is one shared instance whose constructor enters the built-in kinds, and it remembers
 * the unknown kinds it has already warned about.
 */
#include "unit_models/ModelAssets.h"

#include "audio/AnimationSoundBehaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/WeaponTrail.h"
#include "unit_models/BlastEffect.h"
#include "unit_models/BookBehaivior.h"
#include "unit_models/LodMesh.h"
#include "unit_models/SidedMaterialSwitcher.h"
#include "unit_models/UnitAnimator.h"
#include "unit_models/UnitEffectActivator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace Modules::UnitModels {

namespace eng = Platform::Engine;

namespace {

// Accepts both line endings by dropping a trailing carriage return. Only a '#' in the first column
// marks a comment; an indented one reaches the parsers as an ordinary word.
std::vector<std::string> Lines(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> out;
    std::string text(bytes.begin(), bytes.end());
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') out.push_back(line);
    }
    return out;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Succeeds only when the entire text is one finite number: "1.5" parses, while "1.5x", "+1", "inf"
// and an empty text give nullopt. Callers rely on this to fall back on a default for missing and
// malformed values alike.
std::optional<float> ToFloat(std::string_view s) {
    float v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// One bad item empties the whole result, so "1,x,3" yields nothing rather than two shifted
// numbers, and callers can check the size alone. A trailing separator is tolerated: "1,2," gives
// two values.
std::vector<float> Floats(std::string_view s, char separator = ',') {
    std::vector<float> out;
    while (!s.empty()) {
        const auto cut = s.find(separator);
        if (auto v = ToFloat(s.substr(0, cut))) out.push_back(*v);
        else return {};
        if (cut == std::string_view::npos) break;
        s.remove_prefix(cut + 1);
    }
    return out;
}

// A word beyond the end of the line and one that is no number both give the fallback, so optional
// trailing words need no check by the caller.
float WordFloat(const std::vector<std::string>& w, std::size_t i, float fallback = 0) {
    return i < w.size() ? ToFloat(w[i]).value_or(fallback) : fallback;
}

eng::Vector3 WordVector(const std::vector<std::string>& w, std::size_t i) {
    return {WordFloat(w, i), WordFloat(w, i + 1), WordFloat(w, i + 2)};
}

// "t:v,t:v,...": straight segments between the keys.
eng::AnimationCurve ParseCurve(std::string_view s) {
    // A pair without a colon or with an unreadable number is dropped and the rest are kept. Keys
    // stay in text order, so the text has to list them by rising time.
    std::vector<eng::Keyframe> keys;
    while (!s.empty()) {
        const auto cut = s.find(',');
        const std::string_view pair = s.substr(0, cut);
        const auto colon = pair.find(':');
        if (colon != std::string_view::npos) {
            auto t = ToFloat(pair.substr(0, colon));
            auto v = ToFloat(pair.substr(colon + 1));
            if (t && v) keys.push_back({*t, *v, 0, 0});
        }
        if (cut == std::string_view::npos) break;
        s.remove_prefix(cut + 1);
    }
    // Each segment's slope goes to the key at either end. For "0:0,0.5:1,1:1" the slopes are 2 and
    // 0, so the middle key gets an in tangent of 2 and an out tangent of 0. Two keys at the same
    // time get slope 0 instead of a division by zero.
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const float dt = keys[i + 1].time - keys[i].time;
        const float slope = dt != 0 ? (keys[i + 1].value - keys[i].value) / dt : 0;
        keys[i].outTangent = slope;
        keys[i + 1].inTangent = slope;
    }
    return eng::AnimationCurve(std::move(keys));
}

// "Motion:start:end;Motion:start:end".
std::vector<UnitEffectActivatorBase::EffectSchedule> ParseSchedules(std::string_view s) {
    // "Attack:5:12;Idle" gives Attack with frames 5 to 12, and Idle with the frames a new
    // EffectSchedule starts with. A number that is present but unreadable becomes 0 for the start
    // and 1 for the end. A trailing ';' adds no entry.
    std::vector<UnitEffectActivatorBase::EffectSchedule> out;
    while (!s.empty()) {
        const auto cut = s.find(';');
        std::string_view item = s.substr(0, cut);
        UnitEffectActivatorBase::EffectSchedule schedule;
        const auto a = item.find(':');
        schedule._motionName = std::string(item.substr(0, a));
        if (a != std::string_view::npos) {
            item.remove_prefix(a + 1);
            const auto b = item.find(':');
            schedule._startFrame = static_cast<int>(ToFloat(item.substr(0, b)).value_or(0));
            if (b != std::string_view::npos) schedule._endFrame = static_cast<int>(ToFloat(item.substr(b + 1)).value_or(1));
        }
        out.push_back(std::move(schedule));
        if (cut == std::string_view::npos) break;
        s.remove_prefix(cut + 1);
    }
    return out;
}

}  // namespace

// ---- Component data

std::string_view ModelComponentData::Field(std::string_view key) const {
    // The first of several equal keys wins, and a missing key looks the same as an empty value.
    // The view points into Fields, so it must not outlive this data or a change to it.
    for (const auto& [k, v] : Fields) {
        if (k == key) return v;
    }
    return {};
}

float ModelComponentData::FloatField(std::string_view key, float fallback) const {
    // A missing key arrives here as an empty text, which ToFloat refuses, so it takes the fallback
    // too.
    return ToFloat(Field(key)).value_or(fallback);
}

int ModelComponentData::IntField(std::string_view key, int fallback) const {
    // Reads through float and cuts toward zero: "2.9" gives 2. Whole numbers beyond about 16.7
    // million may lose their last digits on the way, the fallback included.
    return static_cast<int>(ToFloat(Field(key)).value_or(static_cast<float>(fallback)));
}

eng::Vector3 ModelComponentData::VectorField(std::string_view key, eng::Vector3 fallback) const {
    // Exactly three numbers are required; two or four give the fallback, not a partly filled
    // vector.
    const auto v = Floats(Field(key));
    return v.size() == 3 ? eng::Vector3{v[0], v[1], v[2]} : fallback;
}

eng::Color ModelComponentData::ColorField(std::string_view key, eng::Color fallback) const {
    const auto v = Floats(Field(key));
    // Three numbers mean an opaque colour; the fourth, when given, is the alpha.
    if (v.size() == 3) return {v[0], v[1], v[2], 1};
    if (v.size() == 4) return {v[0], v[1], v[2], v[3]};
    return fallback;
}

// ---- Assets

std::shared_ptr<ModelAsset> ModelAsset::FromBytes(std::string_view name, std::span<const std::uint8_t> bytes) {
    // A "node name parent" line opens a node, and the component lines after it belong to the node
    // opened last. Parents are indices counted from 0 over the accepted nodes: "node Root -1"
    // followed by "node Hand 0" puts Hand below Root.
    auto asset = std::make_shared<ModelAsset>();
    asset->Name = std::string(name);
    for (const std::string& line : Lines(bytes)) {
        const auto w = Words(line);
        if (w.empty()) continue;
        if (w[0] == "node" && w.size() >= 3) {
            // An unreadable parent becomes -2, which fits neither the root, where -1 is required,
            // nor a child, where 0 or more is.
            const int parent = static_cast<int>(ToFloat(w[2]).value_or(-2));
            // A parent must come before its child; the first node is the root.
            if (asset->Nodes.empty() ? parent != -1 : (parent < 0 || parent >= static_cast<int>(asset->Nodes.size()))) continue;
            asset->Nodes.push_back({w[1], parent, {}});
        } else if (!asset->Nodes.empty()) {
            ModelComponentData data;
            data.Kind = w[0];
            for (std::size_t i = 1; i < w.size(); ++i) {
                // Splits at the first '=', so a value may contain further ones: "a=b=c" has key
                // "a" and value "b=c". Words without '=' are ignored, and values cannot hold
                // spaces because the line was split at them.
                const auto eq = w[i].find('=');
                if (eq != std::string::npos) data.Fields.emplace_back(w[i].substr(0, eq), w[i].substr(eq + 1));
            }
            asset->Nodes.back().Components.push_back(std::move(data));
        }
    }
    // A returned asset therefore has at least a root, which Build needs for its result.
    if (asset->Nodes.empty()) return nullptr;
    return asset;
}

// The order of lines matters: a state goes to the latest layer, an event to the latest state of
// that layer, and a frame rate applies to the states after it. States and events that come too
// early are ignored.
std::shared_ptr<ControllerAsset> ControllerAsset::FromBytes(std::string_view, std::span<const std::uint8_t> bytes) {
    auto asset = std::make_shared<ControllerAsset>();
    asset->Controller = std::make_shared<eng::AnimatorController>();
    auto& c = *asset->Controller;
    float frameRate = 30;
    for (const std::string& line : Lines(bytes)) {
        const auto w = Words(line);
        if (w.empty()) continue;
        if (w[0] == "framerate" && w.size() >= 2) {
            // Kept at 1 or more, so a zero or negative rate never reaches a state.
            frameRate = std::max(1.0f, WordFloat(w, 1, 30));
        } else if (w[0] == "layer" && w.size() >= 2) {
            c.layers.push_back({w[1], {}});
        } else if (w[0] == "param" && w.size() >= 3) {
            eng::AnimatorParameterData p;
            p.name = w[1];
            // Every type word other than "bool" makes a float parameter.
            p.type = w[2] == "bool" ? eng::AnimatorParameterData::Type::Bool : eng::AnimatorParameterData::Type::Float;
            p.defaultFloat = WordFloat(w, 3, 0);
            // A bool's default is written as a number too: "param Run bool 1" starts true, while
            // "true" in place of the 1 is unreadable and starts false.
            p.defaultBool = p.defaultFloat != 0;
            c.parameters.push_back(std::move(p));
        } else if (w[0] == "state" && w.size() >= 4 && !c.layers.empty()) {
            eng::AnimatorStateData s;
            s.name = w[1];
            s.length = std::max(0.0f, WordFloat(w, 2, 1));
            s.loop = w[3] == "1";
            s.frameRate = frameRate;
            for (std::size_t i = 4; i < w.size(); ++i) {
                // rfind with position 0 tests for a prefix, and the substr below skips its nine
                // characters. Root velocity stays unset unless exactly three numbers follow.
                if (w[i].rfind("velocity=", 0) == 0) {
                    const auto v = Floats(std::string_view(w[i]).substr(9));
                    if (v.size() == 3) s.rootVelocity = eng::Vector3{v[0], v[1], v[2]};
                } else if (w[i].rfind("speed=", 0) == 0) {
                    s.speedParameter = w[i].substr(6);
                }
            }
            c.layers.back().states.push_back(std::move(s));
        } else if (w[0] == "event" && w.size() >= 3 && !c.layers.empty() && !c.layers.back().states.empty()) {
            eng::AnimationEvent e;
            e.time = WordFloat(w, 1, 0);
            e.functionName = w[2];
            // The parameter is a single word; anything after it on the line is ignored.
            if (w.size() >= 4) e.stringParameter = w[3];
            c.layers.back().states.back().events.push_back(std::move(e));
        }
    }
    return asset;
}

std::shared_ptr<SettingsAsset> SettingsAsset::FromBytes(std::string_view, std::span<const std::uint8_t> bytes) {
    auto asset = std::make_shared<SettingsAsset>();
    asset->Settings = std::make_shared<UnitVisualSettings>();
    auto& s = *asset->Settings;
    // Gathered over the whole text and handed over in one call at the end, so the lines may stand
    // anywhere among the others.
    std::vector<PlaySpeedSettings> speeds;
    for (const std::string& line : Lines(bytes)) {
        const auto w = Words(line);
        if (w.empty()) continue;
        const std::string& k = w[0];
        // Missing or unreadable numbers count as 0 here, not as the setting's own default; a
        // setting whose line is absent keeps that default. For a repeated single-valued key the
        // last line wins, while corps, item and playSpeed lines add up.
        if (k == "heightOffset") s.heightOffset = WordFloat(w, 1);
        else if (k == "offsetDirection") s.offsetDirection = WordFloat(w, 1);
        else if (k == "unitBoundingBox") s.unitBoundingBox = WordVector(w, 1);
        else if (k == "offsetHPPosition") s.offsetHPPosition = {WordFloat(w, 1), WordFloat(w, 2)};
        else if (k == "cardDetailScale") s.cardDetailScale = WordVector(w, 1);
        else if (k == "cardDetailIdlingPosition") s.cardDetailIdlingPosition = WordVector(w, 1);
        else if (k == "cardDetailMotionPosition") s.cardDetailMotionPosition = WordVector(w, 1);
        else if (k == "cardDetailRotation") s.cardDetailRotation = WordVector(w, 1);
        else if (k == "corps") s.cardDetailCorpsOffsets.push_back(WordVector(w, 1));
        else if (k == "wink") s.isCardDetailWink = WordFloat(w, 1) != 0;
        else if (k == "ghost" && w.size() >= 3) {
            s.GhostMotionTargetName = w[1];
            s.GhostMotionFixedTime = WordFloat(w, 2);
        } else if (k == "item" && w.size() >= 3) {
            UnitVisualSettings::ItemSettings item;
            item.Name = w[1];
            item.NumItem = static_cast<std::int32_t>(WordFloat(w, 2));
            // The item's view template, a model of the same bundle.
            if (w.size() >= 4) asset->TemplateNames[std::string(ItemTemplatePrefix) + item.Name] = w[3];
            s.ItemSettingsList.push_back(std::move(item));
        } else if (k == "playSpeed" && w.size() >= 3) {
            speeds.emplace_back(w[1], WordFloat(w, 2, 1));
        } else if (k == "bullet" && w.size() >= 8) {
            s.bulletSettings.SetEnabled(WordFloat(w, 1) != 0);
            s.bulletSettings.SetHeightOffset(WordFloat(w, 2));
            s.bulletSettings.SetDistanceOffset(WordFloat(w, 3));
            // All eight words are required for a bullet line to count, so the fallbacks -1 here
            // and 10 for gravity apply only to words that are present but not numbers.
            s.bulletSettings.SetTargetDistanceOffset(WordFloat(w, 4, -1));
            s.bulletSettings.SetGravity(WordFloat(w, 5, 10));
            s.bulletSettings.SetTargetHeight(WordFloat(w, 6) != 0 ? BulletSettings::TargetHeightType::Ground
                                                                  : BulletSettings::TargetHeightType::Bound);
            s.bulletSettings.SetAnimation(WordFloat(w, 7) != 0);
        } else if (k == "generation") {
            s.unitGenerationSettings.SetEnabled(WordFloat(w, 1) != 0);
        } else if (k == "template" && w.size() >= 3) {
            // Shares the map with the item templates above; a later line with the same key
            // replaces the earlier entry.
            asset->TemplateNames[w[1]] = w[2];
        }
    }
    s.SetInitialPlaySpeedSettings(std::move(speeds));
    return asset;
}

std::shared_ptr<MaterialAsset> MaterialAsset::FromBytes(std::string_view name, std::span<const std::uint8_t> bytes) {
    auto asset = std::make_shared<MaterialAsset>();
    asset->Material = std::make_shared<eng::Material>("");
    auto& m = *asset->Material;
    for (const std::string& line : Lines(bytes)) {
        const auto w = Words(line);
        if (w.empty()) continue;
        // Lines may come in any order, since each sets its own property; a repeated one overrides
        // the earlier. The colour's fourth number is optional and defaults to opaque.
        if (w[0] == "shader" && w.size() >= 2) m.SetShaderName(w[1]);
        else if (w[0] == "color" && w.size() >= 4) m.SetColor(eng::Material::ColorId, {WordFloat(w, 1), WordFloat(w, 2), WordFloat(w, 3), WordFloat(w, 4, 1)});
        else if (w[0] == "alpha" && w.size() >= 2) m.SetFloat(eng::Shader::PropertyToID("_Alpha"), WordFloat(w, 1, 1));
        else if (w[0] == "texture" && w.size() >= 5) {
            // A flat texture of one colour (the stage's paint until it has an atlas).
            auto bitmap = std::make_shared<eng::Texture2D>(4, 4, eng::TextureFormat::RGBA32);
            // Channels are written as 0 to 1 and cut to whole bytes, so 0.5 becomes 127. They must
            // stay in that range, because converting a float that does not fit a byte is undefined
            // in C++.
            bitmap->Fill({static_cast<std::uint8_t>(WordFloat(w, 1) * 255), static_cast<std::uint8_t>(WordFloat(w, 2) * 255),
                          static_cast<std::uint8_t>(WordFloat(w, 3) * 255), static_cast<std::uint8_t>(WordFloat(w, 4) * 255)});
            m.SetMainTexture(std::move(bitmap));
        }
    }
    (void)name;
    return asset;
}

// ---- Stand-in meshes

std::shared_ptr<eng::Mesh> MakeStandInMesh(std::string_view shape, eng::Vector3 size, eng::Vector3 center) {
    // "cylinder" gives a twelve-sided one along the y axis; any other shape word, an empty one
    // included, gives a box. Both are built around the origin from half extents and moved to the
    // centre at the end.
    auto mesh = std::make_shared<eng::Mesh>();
    mesh->name = std::string(shape);
    const eng::Vector3 h = size * 0.5f;
    std::vector<eng::Vector3> v;
    std::vector<int> t;
    if (shape == "cylinder") {
        constexpr int Sides = 12;
        // Each side adds a bottom and a top vertex, so side i owns indices 2i and 2i + 1, and the
        // two cap centres follow as 24 and 25. The triangles below depend on this order.
        for (int i = 0; i < Sides; ++i) {
            const float a = static_cast<float>(i) * 6.2831853f / Sides;
            v.push_back({std::cos(a) * h.x, -h.y, std::sin(a) * h.z});
            v.push_back({std::cos(a) * h.x, h.y, std::sin(a) * h.z});
        }
        v.push_back({0, -h.y, 0});
        v.push_back({0, h.y, 0});
        const int bottom = 2 * Sides;
        const int top = bottom + 1;
        for (int i = 0; i < Sides; ++i) {
            const int a = 2 * i;
            // The modulo closes the ring: the last side, 11, joins vertices 22 and 23 to 0 and 1.
            const int b = 2 * ((i + 1) % Sides);
            // Four triangles per side: two for the wall, one for the bottom cap and one for the
            // top.
            t.insert(t.end(), {a, a + 1, b, b, a + 1, b + 1, bottom, a, b, top, b + 1, a + 1});
        }
    } else {
        // The bits of the index choose the corner: bit 0 is x, bit 1 is y and bit 2 is z. Corner 5
        // (binary 101) is thus +x, -y, +z. The index list below has two triangles for each of the
        // six faces.
        for (int i = 0; i < 8; ++i) v.push_back({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
        t = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    }
    for (eng::Vector3& p : v) p = p + center;
    mesh->SetVertices(v);
    mesh->SetTriangles(t);
    return mesh;
}

// ---- Registry

ModelComponentRegistry& ModelComponentRegistry::Instance() {
    // Constructed on the first call, so the built-in kinds are present before a caller can
    // register or build anything.
    static ModelComponentRegistry registry;
    return registry;
}

void ModelComponentRegistry::Register(std::string kind, Maker maker, Finisher finisher) {
    // Registering a kind again replaces its maker and finisher, which also lets a caller override
    // a built-in kind.
    _entries[std::move(kind)] = Entry{std::move(maker), std::move(finisher)};
}

bool ModelComponentRegistry::IsRegistered(std::string_view kind) const { return _entries.find(kind) != _entries.end(); }

// Runs in three passes over the same node order. The asset must have at least one node and
// context.Engine must be set, as neither is checked.
eng::GameObject& ModelComponentRegistry::Build(const ModelAsset& asset, const ModelBuildContext& context) {
    eng::Engine& engine = *context.Engine;
    // Runs parallel to asset.Nodes, so an index in the asset finds its object here. Parents
    // precede their children, hence a parent's entry exists by the time it is used.
    std::vector<eng::GameObject*> nodes;
    nodes.reserve(asset.Nodes.size());
    for (const auto& node : asset.Nodes) {
        if (nodes.empty()) nodes.push_back(&engine.CreateTemplate(node.Name.empty() ? asset.Name : node.Name));
        else nodes.push_back(&engine.CreateGameObject(node.Name, &nodes[static_cast<std::size_t>(node.Parent)]->GetTransform()));
    }
    // Starts only once the hierarchy is complete. Within a node, components are made in the order
    // of their lines, and some makers look for an earlier one on the same node.
    for (std::size_t i = 0; i < asset.Nodes.size(); ++i) {
        for (const auto& data : asset.Nodes[i].Components) {
            auto it = _entries.find(data.Kind);
            if (it == _entries.end()) {
                // Warns once per kind for the registry's lifetime, not once per model; the rest of
                // the node is still built.
                if (std::find(_loggedUnknown.begin(), _loggedUnknown.end(), data.Kind) == _loggedUnknown.end()) {
                    _loggedUnknown.push_back(data.Kind);
                    engine.GetLog().Warning("Model component kind '" + data.Kind + "' is not registered; skipped");
                }
                continue;
            }
            it->second.Make(*nodes[i], data, context);
        }
    }
    // Goes backwards so that children are finished before their parents. The decrement sits in the
    // condition because the index is unsigned and could not fall below 0 to end the loop.
    for (std::size_t i = asset.Nodes.size(); i-- > 0;) {
        for (const auto& data : asset.Nodes[i].Components) {
            auto it = _entries.find(data.Kind);
            if (it != _entries.end() && it->second.Finish) it->second.Finish(*nodes[i], data);
        }
    }
    return *nodes.front();
}

ModelComponentRegistry::ModelComponentRegistry() {
    using Data = ModelComponentData;
    using Context = ModelBuildContext;
    Register("MeshRenderer", [](eng::GameObject& node, const Data& d, const Context&) {
        auto& filter = node.AddComponent<eng::MeshFilter>();
        filter.SetMesh(MakeStandInMesh(d.Field("shape"), d.VectorField("size", eng::Vector3::One()), d.VectorField("center", {})));
        auto& renderer = node.AddComponent<eng::MeshRenderer>();
        // Without a colour field this maker assigns no material to the renderer.
        if (!d.Field("color").empty()) {
            auto material = std::make_shared<eng::Material>("Unlit/Color");
            material->SetColor(eng::Material::ColorId, d.ColorField("color", eng::Color::White()));
            renderer.SetSharedMaterial(std::move(material));
        }
    });
    Register("Animator", [](eng::GameObject& node, const Data& d, const Context& c) {
        auto& animator = node.AddComponent<eng::Animator>();
        // Both the loader and its result are optional; without either the animator is still added,
        // just with no controller.
        if (c.LoadController) {
            if (auto controller = c.LoadController(d.Field("controller"))) animator.SetController(controller);
        }
    });
    Register("UnitAnimator", [](eng::GameObject& node, const Data&, const Context&) { node.AddComponent<UnitAnimator>(); });
    Register("ForwardOnAnimatorMove", [](eng::GameObject& node, const Data&, const Context&) { node.AddComponent<ForwardOnAnimatorMove>(); });
    Register("SidedMaterialSwitcher", [](eng::GameObject& node, const Data& d, const Context&) {
        auto& s = node.AddComponent<SidedMaterialSwitcher>();
        s.SetMaterialNames(std::string(d.Field("player")), std::string(d.Field("enemy")), std::string(d.Field("playerEyeClose")),
                           std::string(d.Field("enemyEyeClose")));
        // Finds the renderer on this node, so the MeshRenderer line has to come before this one.
        s.SetRenderer(node.GetComponent<eng::Renderer>());
    });
    // Needs a finisher because the switchers below this node belong to later nodes and do not
    // exist yet when its maker runs.
    Register(
        "SidedMaterialDispatcher", [](eng::GameObject& node, const Data&, const Context&) { node.AddComponent<SidedMaterialDispatcher>(); },
        [](eng::GameObject& node, const Data&) {
            node.GetComponent<SidedMaterialDispatcher>()->SetSwitchers(node.GetComponentsInChildren<SidedMaterialSwitcher>(true));
        });
    Register("LodMeshSwitcher", [](eng::GameObject& node, const Data& d, const Context&) {
        // Add records the mesh the filter holds at this moment as the default, so this line must
        // follow the node's MeshRenderer line.
        LodMeshSwitcher::Add(node, MakeStandInMesh(d.Field("shape"), d.VectorField("size", eng::Vector3::One()), d.VectorField("center", {})));
    });
    // Adds the bare component instead of calling LodMeshDispatcher::Add, whose immediate Gather
    // would run before the child nodes have their switchers.
    Register(
        "LodMeshDispatcher", [](eng::GameObject& node, const Data&, const Context&) { node.AddComponent<LodMeshDispatcher>(); },
        [](eng::GameObject& node, const Data&) { node.GetComponent<LodMeshDispatcher>()->Gather(); });
    Register("ParticleSystem", [](eng::GameObject& node, const Data& d, const Context&) {
        auto& p = node.AddComponent<eng::ParticleSystem>();
        p.loop = d.IntField("loop", 0) != 0;
        p.duration = d.FloatField("duration", 1);
        // Set for every model, with no field to change it.
        p.playOnAwake = false;
    });
    Register("WeaponTrail", [](eng::GameObject& node, const Data&, const Context&) { node.AddComponent<eng::WeaponTrail>(); });
    Register("UnitParticleActivator", [](eng::GameObject& node, const Data& d, const Context&) {
        node.AddComponent<UnitParticleActivator>()._effectSchedules = ParseSchedules(d.Field("schedule"));
    });
    Register("UnitWeaponTrailActivator", [](eng::GameObject& node, const Data& d, const Context&) {
        node.AddComponent<UnitWeaponTrailActivator>()._effectSchedules = ParseSchedules(d.Field("schedule"));
    });
    Register("UnitAlphaBlendingTintActivator", [](eng::GameObject& node, const Data& d, const Context&) {
        auto& a = node.AddComponent<UnitAlphaBlendingTintActivator>();
        a._effectSchedules = ParseSchedules(d.Field("schedule"));
        // Pairs of time and value in the form ParseCurve reads, for example "0:0,0.2:1,1:0".
        a._alphaCurve = ParseCurve(d.Field("curve"));
        a._color = d.ColorField("color", eng::Color::White());
        a._isOneShot = d.IntField("oneshot", 0) != 0;
    });
    Register("AnimationSoundParameter", [](eng::GameObject& node, const Data&, const Context&) {
        node.AddComponent<AnimationSoundParameter>();
    });
    Register("BookBehaivior", [](eng::GameObject& node, const Data&, const Context&) { node.AddComponent<BookBehaivior>(); });
    Register(
        "BlastEffect",
        [](eng::GameObject& node, const Data&, const Context&) { node.AddComponent<BlastEffect>(); },
        [](eng::GameObject& node, const Data& d) {
            auto* effect = node.GetComponent<BlastEffect>();
            const std::string_view rangeName = d.Field("range").empty() ? std::string_view("Range") : d.Field("range");
            // Done in the finisher so that the range node already has its Animator, if its lines
            // ask for one. When no such node is found, both range members are left untouched.
            if (eng::Transform* range = node.GetTransform().Find(rangeName)) {
                effect->RangeObject = &range->GetGameObject();
                effect->RangeAnimator = range->GetGameObject().GetComponent<eng::Animator>();
            }
        });
}

}  // namespace Modules::UnitModels
