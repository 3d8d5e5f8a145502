/*
 * Walks through the emblem of each league from 0 to the highest supported one and checks that it
 * can be loaded, copied and set up. Each copy must have its own picture, show its class badge once
 * a class is given, and play the animator state of its league. The templates are registered before
 * the engine boots, and the loader then finds them by league number.
 */
#include "FrameFixture.h"

#include "frame/CardWidgets.h"
#include "frame/EmblemContent.h"
#include "masterdata/LeagueInfoList.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Graphic.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

namespace eng = Platform::Engine;
using Modules::Common::Emblem;
using Modules::Common::EmblemAssetLoader;
using Modules::Common::EmblemContent;

class EmblemContentTest : public FrameTesting::FrameTest {
protected:
    EmblemContentTest() {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        Modules::Common::RegisterEmblemTemplates(engine);
        engine.Boot();
    }
};

TEST_F(EmblemContentTest, EveryLeagueOfTheBuiltInTableHasAnEmblemThatShowsItsClassAndStage) {
    const auto leagues = Modules::MasterDataDefs::LeagueInfoList::Load(ZV_MASTERDATA_SAMPLES);
    // Sample data with a higher league than the emblems cover stops the test here, before the loop
    // could pass without noticing it.
    ASSERT_LE(leagues.GetMaxLeague(), EmblemContent::MaxLeague) << "a league of the built-in data has no emblem";
    std::set<const eng::Texture2D*> pictures;
    for (std::int32_t league = 0; league <= EmblemContent::MaxLeague; ++league) {
        SCOPED_TRACE(league);
        const auto asset = EmblemAssetLoader::LoadEmblem(league);
        ASSERT_NE(asset, nullptr);
        ASSERT_NE(asset->Template.Get(), nullptr);
        // Working on a copy keeps SetUI from changing the shared template.
        eng::GameObject& copy = engine.Instantiate(*asset->Template);
        auto* emblem = copy.GetComponent<Emblem>();
        ASSERT_NE(emblem, nullptr);
        const auto* picture = copy.GetComponent<eng::Image>();
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->GetSprite(), nullptr);
        // Pictures are told apart by texture address. The copies are not destroyed within the
        // loop, so they stay around while the addresses are compared.
        pictures.insert(picture->GetSprite()->texture.get());

        // No class: the badge stays hidden; a class shows "league-class" on it.
        ASSERT_NE(emblem->LeagueText.Get(), nullptr);
        // The badge is reached as the parent of the league text, so the emblem's hierarchy must
        // keep the text directly beneath it.
        eng::GameObject& badge = emblem->LeagueText->GetTransform().Parent()->GetGameObject();
        EXPECT_FALSE(badge.ActiveSelf());
        emblem->SetUI(league, 2, false);
        EXPECT_TRUE(badge.ActiveSelf());
        // For league 3 and class 2 the text is "3-2".
        EXPECT_EQ(emblem->LeagueText->GetText(), std::to_string(league) + "-2");
        ASSERT_NE(emblem->EmblemAnimator.Get(), nullptr);
        // Compared straight after SetUI without a frame, so the state must already be current on
        // layer 0.
        EXPECT_EQ(emblem->EmblemAnimator->GetCurrentAnimatorStateInfo(0).shortNameHash,
                  eng::Animator::StringToHash(Emblem::StateName(league)));
    }
    // The loop includes league 0, hence one more picture than the highest league number.
    EXPECT_EQ(pictures.size(), static_cast<std::size_t>(EmblemContent::MaxLeague + 1)) << "each league its own picture";
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
}

}  // namespace
