#include "assets/tool/ModelTable.h"

#include "unit_models/UnitMotionDescriptions.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <map>
#include <sstream>

namespace ZvBundlePack {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string F(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

std::string Rgb(float r, float g, float b) { return F(r) + "," + F(g) + "," + F(b); }

// Every motion of the table: one-shots last a second and end with OnDone, moving motions carry
// the root forward, attacks sound and burst at their hit frame.
std::string UnitController(bool building) {
    using Modules::UnitModels::UnitMotionDescriptions;
    std::string layers[3] = {"layer Base\n", "layer Additive\n", "layer CustomAdditive\n"};
    for (const auto* m : UnitMotionDescriptions::All) {
        std::string line = "state " + std::string(m->Name) + " 1 " + (m->Loop == 1 ? "1" : "0");
        if (m->IsMovingMotion) line += " velocity=0,0,1.5";
        line += " speed=" + std::string(m->Name) + "PlaySpeed\n";
        if (m == &UnitMotionDescriptions::Attacking || m == &UnitMotionDescriptions::AttackingLoop) {
            line += "event 0.3 AnimationSoundEvent Attacking\nevent 0.3 OnParticlePlay Hit\nevent 0.6 OnParticleStop Hit\n";
        }
        if (m == &UnitMotionDescriptions::Die && building) line += "event 0.1 CameraShake\n";
        if (m->Loop == 0) line += "event 1 OnDone\n";
        layers[std::clamp(m->Layer, 0, 2)] += line;
    }
    std::string params;
    for (const auto* m : UnitMotionDescriptions::All) params += "param " + std::string(m->Name) + "PlaySpeed float 1\n";
    return "framerate 30\n" + params + layers[0] + layers[1] + layers[2];
}

// What a spell row adds: the length of its own one-shot motion ("Spell", the default state, ending
// with OnDone; 0 for none) and its area-effect items by name and view kind.
struct SpellExtras {
    float MotionSeconds = 0;
    std::vector<std::pair<std::string, std::string>> Items;
};

// The spell's own motion first, so that it is the default state of the base layer.
std::string SpellController(bool building, float seconds) {
    std::string controller = UnitController(building);
    if (seconds <= 0) return controller;
    const std::string base = "layer Base\n";
    controller.insert(controller.find(base) + base.size(), "state Spell " + F(seconds) + " 0\nevent " + F(seconds) + " OnDone\n");
    return controller;
}

// One part of a unit's silhouette beside its body: a box or cylinder sized and placed in fractions
// of the body (y from its centre, 0.5 at its top; z ahead), in a shade of the body or the team's
// colour.
struct Part {
    const char* Shape;
    float Sx, Sy, Sz, Cx, Cy, Cz;
    char Colour;  // 'd' darker, 'l' lighter, 'w' pale, 't' team
};

// The silhouettes: every kind of card reads apart from the others at a glance.
const std::vector<Part>& LookParts(const std::string& look) {
    static const std::map<std::string, std::vector<Part>> looks = {
        {"biped", {{"box", 0.7f, 0.4f, 0.7f, 0, 0.7f, 0, 'l'}, {"box", 0.75f, 0.12f, 0.75f, 0, 0.95f, 0, 't'}}},
        {"knight", {{"box", 0.7f, 0.4f, 0.7f, 0, 0.7f, 0, 'l'}, {"box", 0.75f, 0.12f, 0.75f, 0, 0.95f, 0, 't'},
                    {"box", 0.15f, 0.7f, 0.9f, -0.6f, 0, 0.1f, 'd'}, {"box", 0.12f, 1.1f, 0.12f, 0.65f, 0.3f, 0.3f, 'w'}}},
        {"archer", {{"box", 0.7f, 0.4f, 0.7f, 0, 0.7f, 0, 'l'}, {"box", 0.75f, 0.12f, 0.75f, 0, 0.95f, 0, 't'},
                    {"box", 0.12f, 1.3f, 0.3f, 0.65f, 0.1f, 0.2f, 'd'}}},
        {"giant", {{"box", 0.5f, 0.3f, 0.5f, 0, 0.65f, 0, 'l'}, {"box", 0.55f, 0.1f, 0.55f, 0, 0.85f, 0, 't'},
                   {"box", 0.35f, 0.8f, 0.4f, -0.7f, 0.05f, 0, 'd'}, {"box", 0.35f, 0.8f, 0.4f, 0.7f, 0.05f, 0, 'd'}}},
        {"goblin", {{"box", 1.0f, 0.6f, 0.9f, 0, 0.75f, 0, 'l'}, {"box", 0.5f, 0.12f, 0.2f, -0.7f, 0.8f, 0, 'l'},
                    {"box", 0.5f, 0.12f, 0.2f, 0.7f, 0.8f, 0, 'l'}, {"box", 0.6f, 0.12f, 0.6f, 0, 1.1f, 0, 't'}}},
        {"musket", {{"box", 0.7f, 0.4f, 0.7f, 0, 0.7f, 0, 'l'}, {"box", 1.4f, 0.1f, 1.4f, 0, 0.95f, 0, 't'},
                    {"box", 0.12f, 0.12f, 1.4f, 0.4f, 0.1f, 0.7f, 'w'}}},
        {"bomber", {{"box", 0.7f, 0.4f, 0.7f, 0, 0.7f, 0, 'l'}, {"box", 0.75f, 0.12f, 0.75f, 0, 0.95f, 0, 't'},
                    {"cylinder", 0.9f, 0.6f, 0.9f, 0, 0.1f, -0.8f, 'd'}}},
        {"guard", {{"box", 0.7f, 0.4f, 0.7f, 0, 0.7f, 0, 'l'}, {"box", 0.75f, 0.12f, 0.75f, 0, 0.95f, 0, 't'},
                   {"box", 1.5f, 1.0f, 0.15f, 0, 0, 0.6f, 'd'}}},
        {"berserker", {{"box", 0.7f, 0.4f, 0.7f, 0, 0.7f, 0, 'l'}, {"box", 0.75f, 0.12f, 0.75f, 0, 0.95f, 0, 't'},
                       {"box", 0.3f, 0.5f, 0.5f, -0.7f, 0.45f, 0.2f, 'w'}, {"box", 0.3f, 0.5f, 0.5f, 0.7f, 0.45f, 0.2f, 'w'}}},
        {"bowler", {{"box", 0.7f, 0.4f, 0.7f, 0, 0.7f, 0, 'l'}, {"box", 0.75f, 0.12f, 0.75f, 0, 0.95f, 0, 't'},
                    {"cylinder", 0.6f, 0.5f, 0.6f, 0, -0.2f, 0.75f, 'd'}}},
        {"drake", {{"box", 2.2f, 0.1f, 0.7f, 0, 0.2f, -0.1f, 'd'}, {"box", 0.5f, 0.5f, 0.4f, 0, 0.5f, 0.65f, 'l'},
                   {"box", 0.2f, 0.2f, 0.8f, 0, 0, -0.8f, 'd'}, {"box", 0.5f, 0.1f, 0.3f, 0, 0.8f, 0.65f, 't'}}},
        {"imp", {{"box", 2.0f, 0.08f, 0.5f, 0, 0.3f, 0, 'd'}, {"box", 0.15f, 0.4f, 0.15f, -0.3f, 0.8f, 0, 't'},
                 {"box", 0.15f, 0.4f, 0.15f, 0.3f, 0.8f, 0, 't'}}},
        {"beast", {{"box", 0.5f, 0.5f, 0.4f, 0, 0.4f, 0.6f, 'l'}, {"box", 0.3f, 0.1f, 0.3f, 0, 0.7f, 0.6f, 't'},
                   {"box", 0.15f, 0.15f, 0.5f, 0, 0.2f, -0.7f, 'd'}}},
        {"hedgehog", {{"box", 0.15f, 0.6f, 0.15f, -0.3f, 0.5f, -0.2f, 'd'}, {"box", 0.15f, 0.7f, 0.15f, 0, 0.6f, 0, 'd'},
                      {"box", 0.15f, 0.6f, 0.15f, 0.3f, 0.5f, -0.2f, 'd'}, {"box", 0.3f, 0.3f, 0.3f, 0, 0.2f, 0.6f, 't'}}},
        {"ball", {{"cylinder", 0.6f, 0.6f, 0.6f, 0, 0, -0.8f, 'l'}}},
        {"hut", {{"box", 1.1f, 0.45f, 1.1f, 0, 0.72f, 0, 'd'}, {"box", 0.35f, 0.5f, 0.1f, 0, -0.2f, 0.5f, 't'}}},
        {"cannon", {{"box", 0.3f, 0.3f, 1.3f, 0, 0.4f, 0.6f, 'd'}, {"box", 0.5f, 0.1f, 0.5f, 0, 0.6f, 0, 't'}}},
        {"beam", {{"box", 0.35f, 0.7f, 0.35f, 0, 0.85f, 0, 'l'}, {"box", 0.5f, 0.1f, 0.5f, 0, 1.2f, 0, 't'}}},
        // Towers keep their centre clear: their colour there tells the tower.
        {"fort", {{"box", 0.25f, 0.3f, 0.25f, -0.45f, 0.6f, 0, 'd'}, {"box", 0.25f, 0.3f, 0.25f, 0.45f, 0.6f, 0, 'd'},
                  {"box", 0.08f, 0.6f, 0.08f, 0.45f, 1.0f, 0.45f, 'w'}, {"box", 0.04f, 0.25f, 0.4f, 0.45f, 1.2f, 0.25f, 't'}}},
        {"king", {{"box", 0.25f, 0.5f, 0.2f, 0, 0.7f, -0.45f, 't'}, {"box", 0.25f, 0.5f, 0.2f, 0, 0.7f, 0.45f, 't'}}},
        {"plain", {}},
    };
    const auto it = looks.find(look);
    return it != looks.end() ? it->second : looks.at("plain");
}

// A row without a look of its own: towers and buildings by their view, spells plain, units upright.
std::string DefaultLook(const std::string& shape, const std::vector<std::string>& views, bool spell) {
    auto has = [&](const char* v) { return std::find(views.begin(), views.end(), v) != views.end(); };
    if (has("FortBehaviour")) return "fort";
    if (has("KingBehaviour")) return "king";
    if (shape == "cylinder") return "hut";
    if (spell || views.empty()) return "plain";
    return "biped";
}

Bundle UnitBundle(const std::string& name, const std::string& shape, float w, float h, float d, float r, float g, float b,
                  const std::vector<std::string>& views, bool ranged, const SpellExtras& spell = {}, std::string look = {}) {
    Bundle bundle{"units/" + Lower(name), {}};
    const bool building = shape == "cylinder";
    std::string model = "node " + name + " -1\nAnimator controller=" + name + "Controller\nUnitAnimator\nForwardOnAnimatorMove\n"
                        "SidedMaterialDispatcher\nLodMeshDispatcher\n";
    for (const auto& v : views) model += v + "\n";
    const std::string size = F(w) + "," + F(h) + "," + F(d);
    const std::string battle = F(w * 0.9f) + "," + F(h * 0.9f) + "," + F(d * 0.9f);
    model += "node Body 0\nMeshRenderer shape=" + shape + " size=" + size + "\nSidedMaterialSwitcher player=" + name +
             "Body enemy=" + name + "BodyEnemy playerEyeClose=" + name + "BodyEyeClose enemyEyeClose=" + name +
             "BodyEnemyEyeClose\nLodMeshSwitcher shape=" + shape + " size=" + battle + "\n";
    // The silhouette's parts, and under every unit that fights a plate in its side's colour with a
    // pale rim, so that its side reads on either side's paint.
    const bool spellRow = spell.MotionSeconds > 0 || views.empty();
    if (look.empty()) look = DefaultLook(shape, views, spellRow);
    std::vector<Part> parts = LookParts(look);
    if (!spellRow) {
        // Diameters in body fractions: 1.4 times the body's larger side, the rim a little wider.
        const float px = 1.4f * std::max(w, d) / w, pz = 1.4f * std::max(w, d) / d;
        parts.insert(parts.begin(), {Part{"cylinder", px * 1.15f, 0.02f, pz * 1.15f, 0, -0.5f, 0, 'w'},
                                     Part{"cylinder", px, 0.04f, pz, 0, -0.48f, 0, 'p'}});
    }
    int partNo = 0;
    for (const Part& p : parts) {
        const std::string colour(1, p.Colour);
        model += "node Part" + std::to_string(partNo++) + " 0\nMeshRenderer shape=" + p.Shape + " size=" + F(p.Sx * w) + "," + F(p.Sy * h) + "," +
                 F(p.Sz * d) + " center=" + F(p.Cx * w) + "," + F(p.Cy * h) + "," + F(p.Cz * d) + "\nSidedMaterialSwitcher player=" + name +
                 "Part" + colour + " enemy=" + name + "PartEnemy" + colour + "\n";
    }
    model += "node Hit 0\nParticleSystem loop=0 duration=0.3\nUnitParticleActivator schedule=Attacking:9:10\n";
    model += "node Trail 0\nWeaponTrail\nUnitWeaponTrailActivator schedule=Attacking:6:15\n";
    model += "node Flash 0\nUnitAlphaBlendingTintActivator schedule=Damaged:0:1 oneshot=1 color=1,1,1 curve=0:0.6,0.2:0\n";
    if (std::find(views.begin(), views.end(), "RoosterBombBehaviour") != views.end()) {
        // The bomb the countdown shows and the explosion template the view copies.
        model += "node Bomb 0\nMeshRenderer shape=box size=" + F(w * 0.6f) + "," + F(h * 0.6f) + "," + F(d * 0.6f) + " color=" +
                 Rgb(r, g, b) + "\nnode Explosion 0\nParticleSystem loop=0 duration=0.5\n";
    }
    bundle.Assets.push_back({"model", name, model});
    bundle.Assets.push_back({"controller", name + "Controller", SpellController(building, spell.MotionSeconds)});
    // Enemy parts lean towards red so both sides read at a glance.
    const float er = std::min(1.0f, r * 0.5f + 0.5f), eg = g * 0.5f, eb = b * 0.5f;
    auto material = [&](const std::string& n, float mr, float mg, float mb) {
        bundle.Assets.push_back({"material", n, "shader Character/Opaque\ncolor " + F(mr) + " " + F(mg) + " " + F(mb) + " 1\n"});
    };
    material(name + "Body", r, g, b);
    material(name + "BodyEnemy", er, eg, eb);
    material(name + "BodyEyeClose", r * 0.8f, g * 0.8f, b * 0.8f);
    material(name + "BodyEnemyEyeClose", er * 0.8f, eg * 0.8f, eb * 0.8f);
    // The parts' shades of each side's body colour; the team colours are the paint's, deeper.
    for (const bool enemy : {false, true}) {
        const std::string prefix = name + (enemy ? "PartEnemy" : "Part");
        const float br = enemy ? er : r, bg = enemy ? eg : g, bb = enemy ? eb : b;
        material(prefix + "d", br * 0.6f, bg * 0.6f, bb * 0.6f);
        material(prefix + "l", std::min(1.0f, br * 0.7f + 0.3f), std::min(1.0f, bg * 0.7f + 0.3f), std::min(1.0f, bb * 0.7f + 0.3f));
        material(prefix + "w", 0.92f, 0.92f, 0.88f);
        if (enemy) {
            material(prefix + "t", 0.95f, 0.15f, 0.12f);
            material(prefix + "p", 0.6f, 0.05f, 0.05f);
        } else {
            material(prefix + "t", 0.15f, 0.45f, 1.0f);
            material(prefix + "p", 0.05f, 0.15f, 0.6f);
        }
    }
    std::string settings = "unitBoundingBox " + F(w) + " " + F(h) + " " + F(d) + "\ncardDetailScale 1 1 1\n"
                           "cardDetailRotation 10 200 0\ncorps -0.8 0 0\ncorps 0.8 0 0\ncorps 0 0 0.8\n";
    // Effect templates the unit view instantiates under the unit: a burst each, on its motion.
    struct Effect {
        const char* field;
        const char* model;
        const char* schedule;
        const char* colour;
    };
    for (const Effect e : {Effect{"placement", "PlacementEffect", "Placement:0:1", "1,1,1"},
                           Effect{"playerDie", "PlayerDieEffect", "Die:0:1", "0.3,0.5,1"},
                           Effect{"enemyDie", "EnemyDieEffect", "Die:0:1", "1,0.3,0.3"},
                           Effect{"playerDamaged", "PlayerDamagedEffect", "Damaged:0:1", "0.3,0.5,1"},
                           Effect{"enemyDamaged", "EnemyDamagedEffect", "Damaged:0:1", "1,0.3,0.3"}}) {
        const std::string model = name + e.model;
        bundle.Assets.push_back({"model", model,
                                 "node " + model + " -1\nParticleSystem loop=0 duration=0.5\nUnitParticleActivator schedule=" +
                                     e.schedule + "\nnode Spark 0\nMeshRenderer shape=box size=0.1,0.1,0.1 color=" + e.colour + "\n"});
        settings += "template " + std::string(e.field) + " " + model + "\n";
    }
    if (ranged) {
        const std::string bullet = name + "Bullet";
        // The shot model, and the view the simulation's "Bullet" items are shown by: it flies a copy
        // of the model, starts the impact burst on arrival and lingers 1 to 3 s for it.
        const std::string view = name + "BulletItem";
        settings += "bullet 1 " + F(h * 0.6f) + " 0.3 -1 10 0 0\ntemplate bullet " + bullet + "\nitem Bullet 4 " + view + "\n";
        bundle.Assets.push_back({"model", bullet, "node " + bullet + " -1\nMeshRenderer shape=box size=0.2,0.2,0.2 color=" +
                                                      Rgb(r, g, b) + "\nnode Impact 0\nParticleSystem loop=0 duration=0.3\n"
                                                      "BulletParticleActivator schedule=Hit\n"});
        bundle.Assets.push_back({"model", view, "node " + view + " -1\nBulletBehaviour\nBulletLifeSpan min=1 max=3\n"});
    }
    for (const auto& [itemName, kind] : spell.Items) {
        // An area effect: a flat disc of particles the item view starts and stops.
        const std::string model = name + itemName;
        settings += "item " + itemName + " 2 " + model + "\n";
        bundle.Assets.push_back({"model", model, "node " + model + " -1\n" + kind + "\nnode Particles 0\nParticleSystem loop=1 duration=1\n"
                                                 "MeshRenderer shape=cylinder size=2,0.05,2 color=" + Rgb(r, g, b) + "\n"});
    }
    bundle.Assets.push_back({"settings", name + "Settings", settings});
    return bundle;
}

Bundle StageBundle(int n, float r, float g, float b) {
    const std::string name = "stage_" + std::to_string(n);
    Bundle bundle{"stages/" + name, {}};
    bundle.Assets.push_back({"model", name,
                             "node " + name + " -1\nStageSettings matcap=" + Rgb(r, g, b) +
                                 " paint=PaintLine\nnode Ground 0\nMeshRenderer shape=box size=20,0.1,36 color=" + Rgb(r, g, b) + "\n"});
    // A flat paint texture until the painted field brings its atlas.
    bundle.Assets.push_back({"material", "PaintLine", "shader PaintLine\ntexture 1 1 1 1\n"});
    return bundle;
}

Bundle BookBundle(float r, float g, float b) {
    Bundle bundle{"books/book", {}};
    std::string controller = "framerate 30\n";
    for (const char* layer : {"Base", "Overlay"}) {
        controller += "layer " + std::string(layer) + "\nstate Idle 1 1\nstate Fall 1 0\nevent 0.9 OnParticlePlay Sparkle\n"
                      "state Open 1 0\nstate Close 1 0\nevent 0.5 OnParticleStop Sparkle\nstate Turn 0.5 0\nstate End 1 0\n";
    }
    bundle.Assets.push_back({"controller", "BookController", controller});
    bundle.Assets.push_back({"model", "Book",
                             "node Book -1\nAnimator controller=BookController\nAnimationSoundParameter\nBookBehaivior\n"
                             "node Cover 0\nMeshRenderer shape=box size=1.6,0.4,1.2 color=" + Rgb(r, g, b) +
                                 "\nnode Ribbon 0\nMeshRenderer shape=box size=0.2,0.45,1.25 color=1,0.9,0.3\n"
                                 "node Sparkle 0\nParticleSystem loop=1 duration=1\n"});
    return bundle;
}

Bundle DependencyBundle() {
    Bundle bundle{"units/_dependencies", {}};
    bundle.Assets.push_back({"text", "README", "shared unit content"});
    bundle.Assets.push_back({"controller", "BlastController",
                             "framerate 30\nlayer Base\nstate Idle 1 1\nstate Blast 0.5 0\nstate IdentificationBlue 1 1\n"
                             "state IdentificationRed 1 1\n"});
    bundle.Assets.push_back({"model", "BlastRing",
                             "node BlastRing -1\nBlastEffect\nnode Range 0\nAnimator controller=BlastController\n"
                             "MeshRenderer shape=cylinder size=1,0.02,1 color=1,1,1\n"});
    return bundle;
}

// A unit that lobs its shots: its "Bullet" items are shown by a bomb view, which flies a copy of
// the same shot model and waits for no linger.
void MakeShotsBombs(Bundle& bundle, const std::string& name) {
    const std::string view = name + "BulletItem";
    for (Asset& asset : bundle.Assets) {
        if (asset.Type == "model" && asset.Name == view) asset.Text = "node " + view + " -1\nBombBehaviour\n";
    }
}

// A unit whose shots are beams: its "Bullet" items are shown by a laser view stretching a beam
// model with three variants, one per step of the increasing damage.
void MakeShotsBeams(Bundle& bundle, const std::string& name, float r, float g, float b) {
    const std::string view = name + "BulletItem";
    const std::string bullet = name + "Bullet";
    for (Asset& asset : bundle.Assets) {
        if (asset.Type != "model") continue;
        if (asset.Name == view) asset.Text = "node " + view + " -1\nLazerBehaviour\n";
        if (asset.Name == bullet) {
            asset.Text = "node " + bullet + " -1\nLazerEffectChange objects=Weak,Strong,Strongest\n";
            float width = 0.1f;
            for (const char* variant : {"Weak", "Strong", "Strongest"}) {
                asset.Text += "node " + std::string(variant) + " 0\nMeshRenderer shape=box size=" + F(width) + "," + F(width) + ",5 color=" +
                              Rgb(r, g, b) + "\n";
                width *= 2;
            }
        }
    }
}

// A unit that rolls its shots: the simulation's "Bowl" items are shown by a bowl view over a ball
// that plays "Die" on its end point and goes back on that motion's OnDone.
void AddBowls(Bundle& bundle, const std::string& name, float size, float r, float g, float b) {
    const std::string view = name + "BowlItem";
    const std::string controller = name + "BowlController";
    bundle.Assets.push_back({"controller", controller, "framerate 30\nlayer Base\nstate Roll 1 1\nstate Die 0.5 0\nevent 0.5 OnDone\n"});
    bundle.Assets.push_back({"model", view, "node " + view + " -1\nBowlBehaviour model=Ball\nnode Ball 0\nAnimator controller=" + controller +
                                                "\nMeshRenderer shape=cylinder size=" + F(size) + "," + F(size) + "," + F(size) +
                                                " color=" + Rgb(r, g, b) + "\n"});
    for (Asset& asset : bundle.Assets) {
        if (asset.Type == "settings" && asset.Name == name + "Settings") asset.Text += "item Bowl 4 " + view + "\n";
    }
}

// A spell that drops a needle: its "NeedleItem" is a spike the needle view falls onto the target
// with a one-second root motion.
void AddNeedle(Bundle& bundle, const std::string& name, float r, float g, float b) {
    const std::string view = name + "NeedleItem";
    const std::string controller = name + "NeedleController";
    bundle.Assets.push_back({"controller", controller, "framerate 30\nlayer Base\nstate Fall 1 0 velocity=0,-1,0\n"});
    bundle.Assets.push_back({"model", view, "node " + view + " -1\nNeedleBehaviour lifetime=1\nAnimator controller=" + controller +
                                                "\nnode Spike 0\nMeshRenderer shape=box size=0.15,1,0.15 color=" + Rgb(r, g, b) + "\n"});
    for (Asset& asset : bundle.Assets) {
        if (asset.Type == "settings" && asset.Name == name + "Settings") asset.Text += "item NeedleItem 2 " + view + "\n";
    }
}

}  // namespace

bool BuildModelBundles(std::istream& table, std::vector<Bundle>& out, std::string& error) {
    out.push_back(DependencyBundle());
    std::string line;
    int lineNo = 0;
    while (std::getline(table, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        auto fail = [&] {
            error = "model table line " + std::to_string(lineNo) + " does not read";
            return false;
        };
        if (kind == "unit") {
            std::string name, shape;
            float w = 0, h = 0, d = 0, r = 0, g = 0, b = 0;
            if (!(words >> name >> shape >> w >> h >> d >> r >> g >> b) || (shape != "box" && shape != "cylinder")) return fail();
            std::vector<std::string> views;
            bool ranged = false;
            SpellExtras spell;
            bool bomb = false;
            bool laser = false;
            bool bowl = false;
            bool needle = false;
            std::string look;
            std::string extra;
            while (words >> extra) {
                if (extra == "ranged") {
                    ranged = true;
                } else if (extra.rfind("spell=", 0) == 0) {
                    std::istringstream seconds(extra.substr(6));
                    if (!(seconds >> spell.MotionSeconds)) return fail();
                } else if (extra.rfind("item=", 0) == 0) {
                    const std::string item = extra.substr(5);
                    const std::size_t colon = item.find(':');
                    if (colon == std::string::npos || colon == 0 || colon + 1 == item.size()) return fail();
                    spell.Items.emplace_back(item.substr(0, colon), item.substr(colon + 1));
                } else if (extra == "bomb") {
                    bomb = true;
                } else if (extra == "laser") {
                    laser = true;
                } else if (extra == "bowl") {
                    bowl = true;
                } else if (extra == "needle") {
                    needle = true;
                } else if (extra.rfind("look=", 0) == 0) {
                    look = extra.substr(5);
                    if (LookParts(look).empty() && look != "plain") return fail();
                } else if (extra.rfind("view=", 0) == 0) {
                    std::istringstream list(extra.substr(5));
                    std::string v;
                    while (std::getline(list, v, ',')) views.push_back(v);
                } else {
                    return fail();
                }
            }
            out.push_back(UnitBundle(name, shape, w, h, d, r, g, b, views, ranged, spell, look));
            if (bomb) MakeShotsBombs(out.back(), name);
            if (laser) MakeShotsBeams(out.back(), name, r, g, b);
            if (bowl) AddBowls(out.back(), name, std::min(w, d) * 0.6f, r, g, b);
            if (needle) AddNeedle(out.back(), name, r, g, b);
        } else if (kind == "stage") {
            int n = 0;
            float r = 0, g = 0, b = 0;
            if (!(words >> n >> r >> g >> b)) return fail();
            out.push_back(StageBundle(n, r, g, b));
        } else if (kind == "book") {
            float r = 0, g = 0, b = 0;
            if (!(words >> r >> g >> b)) return fail();
            out.push_back(BookBundle(r, g, b));
        } else if (kind == "chest") {
            int t = 0;
            float r = 0, g = 0, b = 0;
            if (!(words >> t >> r >> g >> b)) return fail();
            Bundle bundle{"books/book" + std::to_string(t), {}};
            bundle.Assets.push_back({"material", "Book" + std::to_string(t), "shader Book\ncolor " + F(r) + " " + F(g) + " " + F(b) + " 1\n"});
            out.push_back(std::move(bundle));
        } else {
            return fail();
        }
    }
    return true;
}

}  // namespace ZvBundlePack
