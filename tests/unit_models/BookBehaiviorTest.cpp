/*
 * Runs a book model through its life in one test: bundles written as text, instantiation by the
 * model loader, setup for a chest, then frames and particle calls. Setup picks the cover's
 * material by chest number, and the alpha set between frames reaches the cover through a property
 * block rather than through the shared material.
 */
#include "unit_models/BookBehaivior.h"

#include "ModelFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace UnitModelsTest;
using Modules::UnitModels::BookBehaivior;

class BookBehaiviorTest : public ModelFixture {};

TEST_F(BookBehaiviorTest, TheBookTakesItsChestMaterialAndPushesItsBlockOncePerAlphaChange) {
    WriteShipped("books/book", BundleSpec{}.Add("model", "Book",
                                                 "node Book -1\nAnimationSoundParameter\nBookBehaivior\nnode Cover 0\n"
                                                 "MeshRenderer shape=box size=1,0.2,1\nnode Sparkle 0\nParticleSystem loop=1\n"));
    // The model's cover names no material, so the one found on it after Setup(3) must come from
    // this bundle.
    WriteShipped("books/book3", BundleSpec{}.Add("material", "Book3", "shader Book\ncolor 0 1 0 1\n"));
    Boot();
    eng::GameObject* book = ModelLoader::InstantiateBook(&parent->GetTransform());
    ASSERT_NE(book, nullptr);
    auto* behaviour = book->GetComponent<BookBehaivior>();
    behaviour->Setup(3);
    EXPECT_EQ(behaviour->GetAnimationSoundParameter(), 3);
    auto* cover = book->GetTransform().Find("Cover")->GetGameObject().GetComponent<eng::Renderer>();
    ASSERT_NE(cover->SharedMaterial(), nullptr);
    EXPECT_EQ(cover->SharedMaterial()->ShaderName(), "Book");
    engine.Step(0.016f);
    // A frame has already run, so any first push is in the baseline. The five alphas below hold
    // two changes, to 0.5 and to 0.25, hence two more pushes.
    const int pushes = behaviour->PushCount();
    for (float alpha : {0.5f, 0.5f, 0.25f, 0.25f, 0.25f}) {
        behaviour->_transparentAlpha = alpha;
        engine.Step(0.016f);
    }
    EXPECT_EQ(behaviour->PushCount(), pushes + 2);
    eng::MaterialPropertyBlock block;
    cover->GetPropertyBlock(block);
    EXPECT_FLOAT_EQ(*block.FindFloat(BookBehaivior::TransparentAlphaId), 0.25f);

    auto* sparkle = book->GetTransform().Find("Sparkle")->GetGameObject().GetComponent<eng::ParticleSystem>();
    behaviour->OnParticlePlay("Sparkle");
    EXPECT_TRUE(sparkle->IsPlaying());
    // A name that matches no child must leave the other particle systems running.
    behaviour->OnParticleStop("Nothing");
    EXPECT_TRUE(sparkle->IsEmitting());
    behaviour->OnParticleStop("Sparkle");
    EXPECT_FALSE(sparkle->IsEmitting());
}

}  // namespace
