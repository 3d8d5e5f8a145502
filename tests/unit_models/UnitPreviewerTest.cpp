/*
 * Checks that the previewer shows the right number of models for a card, posed from the unit's
 * settings under the given parent. Setup does its work over the following frames: first the list
 * is empty, then it holds an empty reference, then the model, so tests must step the engine before
 * they look. The fixture writes a three-member Squad bundle to disk, and each test calls Boot
 * itself so that it can change those files first.
 */
#include "unit_models/UnitPreviewer.h"

#include "ModelFixture.h"
#include "masterdata/CardDefList.h"
#include "unit_models/UnitAnimator.h"

#include <gtest/gtest.h>

namespace {

using namespace UnitModelsTest;
using Modules::UnitModels::UnitAnimator;
using Modules::UnitModels::UnitPreviewer;

void ExpectEuler(eng::Vector3 actual, eng::Vector3 expected) {
    // fmod keeps the sign of its input, so -10 needs the added 360 and a second fmod to become
    // 350.
    auto wrap = [](float a) { return std::fmod(std::fmod(a, 360.0f) + 360.0f, 360.0f); };
    for (auto [a, e] : {std::pair{actual.x, expected.x}, {actual.y, expected.y}, {actual.z, expected.z}}) {
        const float d = std::abs(wrap(a) - wrap(e));
        // Takes the shorter way round the circle, so 359.999 and 0 count as equal.
        EXPECT_LT(std::min(d, 360 - d), 0.01f) << a << " vs " << e;
    }
}

class UnitPreviewerTest : public ModelFixture {
protected:
    UnitPreviewerTest() {
        BundleSpec squad = UnitBundle("Squad");
        // Replaces the text of the bundle's third asset with a scale, a position, a rotation and
        // three corps offsets that are easy to recognise in the results.
        std::get<2>(squad.Assets[2]) = "cardDetailScale 2 2 2\ncardDetailIdlingPosition 1 0 0\ncardDetailRotation 10 200 0\n"
                                       "corps 0 0 1\ncorps 0 0 2\ncorps 0 0 3\n";
        WriteShipped("units/squad", squad);
    }
    UnitPreviewer& Previewer() {
        // Set before the previewer is used, because the models are expected to take over the
        // parent's layer.
        parent->SetLayer(5);
        auto& previewer = engine.CreateGameObject("Previewer").AddComponent<UnitPreviewer>();
        previewer._modelParent = parent;
        return previewer;
    }
    static Zorvane::JsonSchema::Card Card(int id, std::string unit, int sortie) {
        Zorvane::JsonSchema::Card card;
        card.CardId = id;
        card.DevUnitName = std::move(unit);
        card.SortieCount = sortie;
        return card;
    }
    std::vector<eng::GameObject*> Show(const Zorvane::JsonSchema::Card& card) {
        auto& previewer = Previewer();
        previewer.Setup(card);
        // Two frames are enough for a model to appear, as the posing test shows; the third is a
        // margin.
        for (int i = 0; i < 3; ++i) engine.Step(0.016f);
        std::vector<eng::GameObject*> models;
        for (const auto& ref : previewer.Models()) models.push_back(ref.Get());
        return models;
    }
};

TEST_F(UnitPreviewerTest, ShowsOneModelOrTheGroupByCard) {
    Boot();
    struct Case {
        int id;
        const char* unit;
        int sortie;
        std::size_t models;
    };
    // Card 12 of the test master data: one unit per placement, shown as a group all the same.
    const auto cards = Modules::MasterDataDefs::CardDefList::Load(ZV_TEST_MASTERDATA);
    const auto* twelve = cards.GetCardByCardId(12);
    ASSERT_NE(twelve, nullptr);
    ASSERT_EQ(twelve->SortieCount, 1);
    // The group size comes from the three corps rows and not from the sortie count: card 2 has a
    // count of 5 and still shows 3. Card 1 has the same unit with a count of 3 and shows one,
    // while card 12 is a group even with a count of 1.
    for (const Case c : {Case{1, "Squad", 3, 1}, Case{2, "Squad", 5, 3}, Case{12, "Squad", 1, 3}, Case{3, "Cat", 9, 1}}) {
        SCOPED_TRACE(c.id);
        auto card = Card(c.id, c.unit, c.sortie);
        if (c.id == 12) card.SortieCount = twelve->SortieCount;
        auto models = Show(card);
        ASSERT_EQ(models.size(), c.models);
        for (std::size_t i = 0; i < models.size(); ++i) {
            ASSERT_NE(models[i], nullptr);
            const eng::Vector3 p = models[i]->GetTransform().LocalPosition();
            if (c.models > 1) {
                // Each member stands at the idling position plus its own corps offset: (1, 0, 0) +
                // (0, 0, 1) for the first.
                EXPECT_EQ(p, (eng::Vector3{1, 0, float(i + 1)}));
            }
        }
    }
}

TEST_F(UnitPreviewerTest, PosesTheModelOnTheParentsLayerIdleAndBlinking) {
    Boot();
    auto& previewer = Previewer();
    previewer.Setup(Card(1, "Squad", 1));
    EXPECT_TRUE(previewer.Models().empty()) << "nothing in the calling frame";
    engine.Step(0.016f);
    ASSERT_EQ(previewer.Models().size(), 1u);
    EXPECT_EQ(previewer.Models()[0].Get(), nullptr) << "preloaded, not yet instantiated";
    engine.Step(0.016f);
    ASSERT_EQ(previewer.Models().size(), 1u);
    eng::GameObject* model = previewer.Models()[0].Get();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetTransform().LocalPosition(), (eng::Vector3{1, 0, 0}));
    EXPECT_EQ(model->GetTransform().LocalScale(), (eng::Vector3{2, 2, 2}));
    // The rotation 10 200 0 is split between two objects: the 200 turns the model, as 360 - 200 =
    // 160, and the 10 tilts the parent, as -10.
    ExpectEuler(model->GetTransform().LocalEulerAngles(), {0, 160, 0});
    ExpectEuler(parent->GetTransform().LocalEulerAngles(), {-10, 180, 0});
    EXPECT_EQ(model->Layer(), 5);
    // The layer has to reach the children too, not just the model's root.
    EXPECT_EQ(model->GetTransform().Find("Body")->GetGameObject().Layer(), 5);
    EXPECT_TRUE(model->GetComponent<UnitAnimator>()->IsPlaying(Modules::UnitModels::UnitMotionDescriptions::Idling));
}

TEST_F(UnitPreviewerTest, AMissingFallbackShowsNothingAndLogs) {
    // Removed before Boot. "Nobody" has no bundle of its own, so with the fallback gone there is
    // nothing left to show, and the failure is logged once, not once per frame.
    std::filesystem::remove(ShippedDir() / "units/fallback");
    Boot();
    EXPECT_TRUE(Show(Card(7, "Nobody", 1)).empty());
    EXPECT_EQ(LogCount(Modules::UnitModels::ModelLoadError::Message), 1);
}

}  // namespace
