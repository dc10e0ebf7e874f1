// Materials of short COLLADA documents: their names, colours, translucency,
// wrapping and sidedness, the Material each one makes, and the texture
// placement of the effect's vendor data.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <dom/domLibrary_animation_clips.h>
#include <dom/domMaterial.h>

#include "colladaTestDocument.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "math/mRandom.h"
#include "support/logCapture.h"
#include "ts/collada/colladaAppMaterial.h"
#include "ts/collada/colladaAppSequence.h"
#include "ts/loader/tsShapeLoader.h"

namespace
{
/// One <material> "Mat" (or named name) instancing effect "fx" whose common
/// profile's technique holds model; extras of the effect and of the profile,
/// and the profile's newparams, as given.
std::string materialDocument(const std::string& model, const std::string& effectExtra = "",
                             const std::string& profileExtra = "", const std::string& newparams = "",
                             const std::string& name = "Mat", const std::string& techniqueExtra = "")
{
    // The ids mat, fx, img and bumpImg are fixed, and the tests and samplers refer to them; only
    // the material's name attribute varies. Both images are present whether or not a sampler uses
    // them.
    return "<library_images><image id=\"img\"><init_from>stone.png</init_from></image>"
           "<image id=\"bumpImg\"><init_from>bumps.png</init_from></image></library_images>"
           "<library_effects><effect id=\"fx\"><profile_COMMON>" +
           newparams + "<technique sid=\"common\">" + model + techniqueExtra + "</technique>" + profileExtra +
           "</profile_COMMON>" + effectExtra +
           "</effect></library_effects><library_materials><material id=\"mat\" name=\"" + name +
           "\"><instance_effect url=\"#fx\"/></material></library_materials>";
}

/// A diffuse sampler "samp" over surface "surf" of image "img" with these wraps.
std::string materialSampler(const std::string& wraps, const std::string& id = "samp",
                            const std::string& image = "img")
{
    // The texture is reached in steps: the sampler names the surface by its sid, and the surface
    // names the image by its id. Both sids come from id, so two samplers with different ids can
    // stand in one profile.
    return "<newparam sid=\"" + id + "surf\"><surface type=\"2D\"><init_from>" + image +
           "</init_from></surface></newparam><newparam sid=\"" + id + "\"><sampler2D><source>" + id +
           "surf</source>" + wraps + "</sampler2D></newparam>";
}

class ColladaAppMaterialTest : public ::testing::Test
{
protected:
    ColladaAppMaterialTest()
    {
        // The source path and the import options are global state shared with other tests. The
        // path is saved here and put back by the destructor, and the options are reset at both
        // ends so that neither an earlier test nor this one leaks its settings.
        mKeptPath = TSShapeLoader::sourcePath;
        // The stem box-1 is not a valid script identifier, which is why the material names built
        // further down begin with box_1.
        TSShapeLoader::sourcePath = Quenor::Path("art/box-1.dae");
        ColladaUtils::importOptions().reset();
    }
    ~ColladaAppMaterialTest() override
    {
        ColladaUtils::importOptions().reset();
        TSShapeLoader::sourcePath = mKeptPath;
    }

    /// The material "mat" of the document.
    std::unique_ptr<ColladaAppMaterial> material(const std::string& body)
    {
        // A document that does not open and one without the material both give null, so each
        // caller asserts on the result before reading it.
        if (!mDoc.open(body) || !mDoc.find<domMaterial>("mat"))
            return nullptr;
        return std::make_unique<ColladaAppMaterial>(mDoc.find<domMaterial>("mat"));
    }

    test::ColladaTestDocument mDoc;
    Quenor::Path mKeptPath;
};
} // namespace

TEST_F(ColladaAppMaterialTest, SpecularPowerIsNormalised)
{
    struct Case
    {
        const char* shininess;
        float power;
    };
    // The value 0.5 is scaled by 128 to give 64, and the result is held between 1 and 128: 0 and
    // -3 end at 1, 200 ends at 128. NaN cannot be clamped by ordinary comparisons and gives the
    // default of 8.
    const Case cases[] = {{"0.5", 64.0f},  {"1.0", 128.0f}, {"0", 1.0f},
                          {"200", 128.0f}, {"NaN", 8.0f},   {"-3", 1.0f}};
    for (const Case& c : cases)
    {
        auto read =
            material(materialDocument(std::string("<phong><specular><color>0.5 0.5 0.5 1</color></specular>"
                                                  "<shininess><float>") +
                                      c.shininess + "</float></shininess></phong>"));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->specularPower, c.power) << c.shininess;
        EXPECT_EQ(read->specular, ColorF(0.5f, 0.5f, 0.5f, 1.0f)) << c.shininess;
    }
    auto lambert =
        material(materialDocument("<lambert><diffuse><color>0.1 0.2 0.3 0.4</color></diffuse></lambert>"));
    ASSERT_TRUE(lambert);
    // A lambert model has no shininess, so the default power stands.
    EXPECT_EQ(lambert->specularPower, 8.0f);
    // No transparency at all: opaque, whatever the colour's alpha.
    EXPECT_EQ(lambert->diffuseColor, ColorF(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(lambert->getFlags(), std::uint32_t(ColladaAppMaterial::WrapU | ColladaAppMaterial::WrapV));
}

TEST_F(ColladaAppMaterialTest, TransparencyGivesTranslucency)
{
    constexpr std::uint32_t kT = ColladaAppMaterial::Translucent;
    struct Case
    {
        const char* children;
        float alpha;
        std::uint32_t flags;
    };
    // A transparency between 0 and 1 on its own is taken from one: 1 - 0.25 = 0.75. With A_ONE the
    // colour's alpha of 0.5 is used, and with RGB_ZERO the alpha comes from the colour's 0.3 and
    // not from its alpha of 1. Values outside the range choose a blend instead of an alpha: -1
    // gives additive and 2 gives subtractive, both with alpha 1.
    const Case cases[] = {
        {"", 1.0f, 0},
        {"<transparency><float>0.25</float></transparency>", 0.75f, kT},
        {"<transparent opaque=\"A_ONE\"><color>1 1 1 0.5</color></transparent>"
         "<transparency><float>1</float></transparency>",
         0.5f, kT},
        {"<transparent opaque=\"RGB_ZERO\"><color>0.3 0.3 0.3 1</color></transparent>"
         "<transparency><float>1</float></transparency>",
         0.3f, kT},
        {"<transparency><float>-1</float></transparency>", 1.0f, kT | ColladaAppMaterial::Additive},
        {"<transparency><float>2</float></transparency>", 1.0f, kT | ColladaAppMaterial::Subtractive},
    };
    for (const Case& c : cases)
    {
        auto read = material(materialDocument(std::string("<blinn>") + c.children + "</blinn>"));
        ASSERT_TRUE(read);
        EXPECT_NEAR(read->diffuseColor.alpha, c.alpha, 1e-6f) << c.children;
        // The two lowest bits are the wrap flags, which are set by default; clearing them leaves
        // only the translucency and blend bits to compare.
        EXPECT_EQ(read->getFlags() & ~std::uint32_t(3), c.flags) << c.children;
    }
}

TEST_F(ColladaAppMaterialTest, SamplersAndVendorDataSetWrappingAndSides)
{
    const std::string diffuse = "<diffuse><texture texture=\"samp\" texcoord=\"uv\"/></diffuse>";
    struct Case
    {
        std::string wraps;
        std::string mayaExtra;
        bool wrapU;
        bool mirrorU;
    };
    // A mirrored texture still counts as wrapping, with mirrorU set besides. No wrap mode at all
    // means wrapping. In the last case the MAYA value of 0 wins over the sampler's WRAP.
    const Case cases[] = {
        {"<wrap_s>CLAMP</wrap_s>", "", false, false},
        {"<wrap_s>MIRROR</wrap_s>", "", true, true},
        {"<wrap_s>WRAP</wrap_s>", "", true, false},
        {"", "", true, false},
        {"<wrap_s>WRAP</wrap_s>", "<wrapU>0</wrapU>", false, false},
    };
    for (const Case& c : cases)
    {
        // The vendor data has to sit inside the texture element, so a case with MAYA values needs
        // the longer form of the diffuse channel.
        const std::string texture =
            c.mayaExtra.empty() ? diffuse
                                : "<diffuse><texture texture=\"samp\" texcoord=\"uv\"><extra><technique "
                                  "profile=\"MAYA\">" +
                                      c.mayaExtra + "</technique></extra></texture></diffuse>";
        auto read = material(
            materialDocument("<lambert>" + texture + "</lambert>", "", "", materialSampler(c.wraps)));
        ASSERT_TRUE(read);
        EXPECT_EQ((read->getFlags() & ColladaAppMaterial::WrapU) != 0, c.wrapU) << c.wraps << c.mayaExtra;
        // No case sets wrap_t, so V must keep wrapping whatever happens to U.
        EXPECT_EQ(read->getFlags() & ColladaAppMaterial::WrapV, ColladaAppMaterial::WrapV) << c.wraps;
        EXPECT_EQ(read->effectExtension->mirrorU, c.mirrorU) << c.wraps;
        // The map is the image's file name without its extension: stone.png becomes stone.
        EXPECT_EQ(std::string(read->diffuseMap.c_str()), "stone") << c.wraps;
    }

    const std::string max3d =
        "<extra><technique profile=\"MAX3D\"><double_sided>true</double_sided></technique></extra>";
    const std::string earth =
        "<extra><technique profile=\"GOOGLEEARTH\"><double_sided>0</double_sided></technique></extra>";
    // The effect says double-sided and the profile says not, and the profile's GOOGLEEARTH value
    // decides. The next material holds the MAX3D value alone, which shows that it is read and that
    // the false above comes from the other value.
    auto both = material(materialDocument("<lambert/>", max3d, earth));
    ASSERT_TRUE(both);
    EXPECT_FALSE(both->doubleSided);
    auto maxOnly = material(materialDocument("<lambert/>", max3d));
    ASSERT_TRUE(maxOnly);
    EXPECT_TRUE(maxOnly->doubleSided);

    // The bump texture of the FCOLLADA technique names the normal map.
    auto bumped = material(materialDocument(
        "<phong>" + diffuse + "</phong>", "", "",
        materialSampler("") + materialSampler("", "bumpSamp", "bumpImg"), "Mat",
        "<extra><technique profile=\"FCOLLADA\"><bump><texture texture=\"bumpSamp\" texcoord=\"uv\"/></bump>"
        "</technique></extra>"));
    ASSERT_TRUE(bumped);
    // The bump channel has a sampler and an image of its own, so a mix-up with the diffuse texture
    // would show as stone here.
    EXPECT_EQ(std::string(bumped->normalMap.c_str()), "bumps");
    EXPECT_EQ(std::string(bumped->specularMap.c_str()), "");
}

TEST_F(ColladaAppMaterialTest, MissingPartsKeepTheDefaults)
{
    test::LogCapture log;
    // The effect is missing at three different stages: the material has no instance_effect, its
    // url leads nowhere, or the effect exists without a common profile.
    for (const std::string& body :
         {std::string("<library_materials><material id=\"mat\"/></library_materials>"),
          std::string("<library_materials><material id=\"mat\"><instance_effect url=\"#nowhere\"/></material>"
                      "</library_materials>"),
          std::string("<library_effects><effect id=\"fx\"/></library_effects><library_materials><material "
                      "id=\"mat\"><instance_effect url=\"#fx\"/></material></library_materials>")})
    {
        auto read = material(body);
        ASSERT_TRUE(read) << body;
        // None of these materials has a name attribute, so the name falls back to the id.
        EXPECT_EQ(std::string(read->getName().c_str()), "mat");
        EXPECT_EQ(read->getFlags(), std::uint32_t(ColladaAppMaterial::WrapU | ColladaAppMaterial::WrapV));
        EXPECT_EQ(read->diffuseColor, ColorF(1.0f, 1.0f, 1.0f, 1.0f));
        EXPECT_EQ(read->specularPower, 8.0f);
        EXPECT_TRUE(read->diffuseMap.isEmpty() && read->normalMap.isEmpty() && read->specularMap.isEmpty());
    }
    // A material can also be made from a bare symbol, with no element behind it. It has no
    // effectExtension then, so code that reads the extension must check for null.
    ColladaAppMaterial bare("symbol");
    EXPECT_EQ(std::string(bare.getName().c_str()), "symbol");
    EXPECT_EQ(bare.getFlags(), std::uint32_t(ColladaAppMaterial::WrapU | ColladaAppMaterial::WrapV));
    EXPECT_EQ(bare.effectExtension, nullptr);
    // Only the library's own word on the url that names nothing.
    for (const test::LoggedLine& line : log.lines())
        EXPECT_EQ(line.text.rfind("Error: daeStandardURIResolver::resolveElement()", 0), 0u) << line.text;
}

TEST_F(ColladaAppMaterialTest, TexturePlacementIsCachedPerTime)
{
    auto read = material(materialDocument(
        "<lambert><diffuse><texture texture=\"samp\" texcoord=\"uv\"><extra><technique profile=\"MAYA\">"
        "<repeatU>2</repeatU><offsetV>0.5</offsetV><noiseU>1</noiseU></technique></extra></texture></diffuse>"
        "</lambert>",
        "", "", materialSampler("")));
    ASSERT_TRUE(read);
    ColladaExtension_effect& placement = *read->effectExtension;
    // Noise changes the placement from one time to the next but is not a curve, so the placement
    // does not count as animated.
    EXPECT_FALSE(placement.hasAnimatedPlacement());

    // The noise comes from the global generator, so it is seeded to make the draws repeatable.
    globalRandom.setSeed(7);
    Point2F first(0.25f, 0.25f);
    placement.textureTransformAt(first, 0.0f);
    Point2F again(0.25f, 0.25f);
    // The same time must reuse the noise already drawn. A fresh draw would move the generator on
    // and give a different U, and points of one frame would be shifted by different amounts.
    placement.textureTransformAt(again, 0.0f);
    EXPECT_EQ(first, again);
    // U repeats twice; the noise moves it by a draw of the generator; V is offset.
    MRandomLCG same(7);
    (void)same.nextInt();
    // The first draw is skipped because the offset in U uses the second. Dividing by 2147483648,
    // which is 2 to the power 31, scales the integer down, and noiseU of 1 leaves it unchanged.
    const double r2 = double(same.nextInt()) * (1.0 / 2147483648.0);
    // U is 0.25 * 2 = 0.5 plus the noise; V is 0.25 + 0.5 = 0.75.
    EXPECT_NEAR(first.x, 0.5f + float(r2), 1e-6f);
    EXPECT_NEAR(first.y, 0.75f, 1e-6f);

    Point2F later(0.25f, 0.25f);
    placement.textureTransformAt(later, 1.0f);
    // Another time calls for new noise in U, while V has none and stays at 0.75.
    EXPECT_NE(later.x, first.x);
    EXPECT_NEAR(later.y, 0.75f, 1e-6f);
}

TEST_F(ColladaAppMaterialTest, AnimatedPlacementFollowsItsClip)
{
    // The channel's target joins the effect's id to the sid of the offsetU element, so both must
    // match the material's text. The keys run from 0 at time 0 to 1 at time 1, which differs from
    // the static 0.25 so the two sources can be told apart.
    const std::string animation =
        "<library_animations><animation id=\"slide\"><source id=\"in\"><float_array id=\"ina\" count=\"2\">0 "
        "1"
        "</float_array><technique_common><accessor source=\"#ina\" count=\"2\"><param name=\"TIME\" "
        "type=\"float\"/></accessor></technique_common></source><source id=\"out\"><float_array id=\"outa\" "
        "count=\"2\">0 1</float_array><technique_common><accessor source=\"#outa\" count=\"2\"><param "
        "type=\"float\"/></accessor></technique_common></source><sampler id=\"s\"><input semantic=\"INPUT\" "
        "source=\"#in\"/><input semantic=\"OUTPUT\" source=\"#out\"/></sampler><channel source=\"#s\" "
        "target=\"fx/offsetU\"/></animation></library_animations><library_animation_clips><animation_clip "
        "id=\"clip\"><instance_animation url=\"#slide\"/></animation_clip></library_animation_clips>";
    auto read = material(
        materialDocument("<lambert><diffuse><texture texture=\"samp\" texcoord=\"uv\"><extra><technique "
                         "profile=\"MAYA\"><offsetU sid=\"offsetU\">0.25</offsetU></technique></extra>"
                         "</texture></diffuse></lambert>",
                         "", "", materialSampler("")) +
        animation);
    ASSERT_TRUE(read);
    ColladaAppSequence sequence(
        mDoc.root()->getLibrary_animation_clips_array()[0]->getAnimation_clip_array()[0]);
    // The lists bound to the elements belong to this object, so it has to stay alive for as long
    // as the placement is evaluated.
    AnimCurveLists owned;
    bindColladaClip(sequence, owned);
    const ColladaExtension_effect& placement = *read->effectExtension;
    // The material was read before the clip was bound, yet it sees the curve: the value looks up
    // its element's curves when asked instead of keeping a copy from the import.
    ASSERT_TRUE(placement.offsetU.isAnimated());
    EXPECT_TRUE(placement.hasAnimatedPlacement());
    // A bound curve drives nothing until its sequence is active, so the static 0.25 stands.
    EXPECT_DOUBLE_EQ(placement.offsetU.valueAt(0.5f), 0.25);
    sequence.setActive(true);
    EXPECT_DOUBLE_EQ(placement.offsetU.valueAt(0.5f), 0.5);
    // A negative time asks for the static value even while the sequence is active.
    EXPECT_DOUBLE_EQ(placement.offsetU.valueAt(-1.0f), 0.25);
    EXPECT_FALSE(placement.offsetV.isAnimated());
    EXPECT_DOUBLE_EQ(placement.offsetV.valueAt(0.5f), 0.0);
    sequence.setActive(false);
}

TEST(ColladaScriptIdentifier, EveryOtherByteBecomesAnUnderscore)
{
    struct Case
    {
        const char* text;
        const char* identifier;
    };
    // Letters, digits and underscores stay. A leading digit is kept but gets an underscore in
    // front, so 2sided.mat becomes _2sided_mat. The replacement works on bytes, not characters:
    // each accented letter in the last case is two bytes of UTF-8 and gives two underscores.
    // Quotes, brackets and semicolons are replaced too, so the text cannot end a script statement
    // early.
    const Case cases[] = {{"box-1", "box_1"},
                          {"2sided.mat", "_2sided_mat"},
                          {"a b,c+d=e*f/g", "a_b_c_d_e_f_g"},
                          {"x\");quit();//", "x___quit_____"},
                          {"m{1}'\"", "m_1___"},
                          {"", ""},
                          {"Stone_01", "Stone_01"},
                          {"\xc3\xa9t\xc3\xa9", "__t__"}};
    for (const Case& c : cases)
        EXPECT_EQ(std::string(makeScriptIdentifier(String(c.text)).c_str()), c.identifier) << c.text;
}

namespace
{
class ColladaBuildMaterialTest : public ColladaAppMaterialTest
{
protected:
    // Members are constructed in this order and destroyed in reverse, so the script engine and the
    // kernel exist before the material manager and outlast it.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    MaterialManager mManager;
};
} // namespace

TEST_F(ColladaBuildMaterialTest, MaterialsAreNamedAfterTheShape)
{
    struct Case
    {
        const char* name;
        const char* prefix;
        const char* objectName;
        const char* mapTo;
    };
    // The object name is the shape's identifier, an underscore and the material's identifier.
    // BOX_1_wood already starts with the shape's name, ignoring case, and is not prefixed again.
    // 2sided.mat turns into _2sided_mat first, hence the double underscore. The option's prefix
    // goes into both names, but mapTo keeps the raw text because it is matched against the
    // material's name in the shape and not used as an identifier.
    const Case cases[] = {{"Mat", "", "box_1_Mat", "Mat"},
                          {"BOX_1_wood", "", "BOX_1_wood", "BOX_1_wood"},
                          {"2sided.mat", "", "box_1__2sided_mat", "2sided.mat"},
                          {"Mat", "pre_", "box_1_pre_Mat", "pre_Mat"},
                          {"a\");b(", "", "box_1_a___b_", "a\");b("}};
    // Building a material must leave this script variable as it was, although the material is
    // given another file path.
    Con::setVariableText("$Con::File", "kept.cs");
    for (const Case& c : cases)
    {
        ColladaUtils::importOptions().matNamePrefix = c.prefix;
        std::string escaped;
        // The name is placed in an XML attribute delimited by double quotes, so a quote inside it
        // has to be written as an entity. The parser turns it back, and mapTo shows the original
        // character.
        for (const char* p = c.name; *p; ++p)
            escaped += *p == '"' ? std::string("&quot;") : std::string(1, *p);
        auto read = material(materialDocument("<phong><diffuse><color>0.5 0.25 1 1</color></diffuse>"
                                              "<shininess><float>0.5</float></shininess>"
                                              "<transparency><float>0.25</float></transparency></phong>",
                                              "", "", "", escaped));
        ASSERT_TRUE(read) << c.name;
        Material* built = read->buildMaterial(Quenor::Path("c:/art/materials.cs"));
        ASSERT_NE(built, nullptr) << c.name;
        EXPECT_STREQ(built->getName(), c.objectName);
        EXPECT_EQ(std::string(built->mMapTo.c_str()), c.mapTo);
        // The alpha is the transparency taken from one, 1 - 0.25 = 0.75, and replaces the colour's
        // own alpha of 1.
        EXPECT_EQ(built->mDiffuse[0], ColorF(0.5f, 0.25f, 1.0f, 0.75f));
        EXPECT_EQ(built->mSpecularPower[0], 64.0f);
        EXPECT_TRUE(built->mTranslucent);
        // A transparency inside the range 0 to 1 blends by alpha; the additive and subtractive
        // modes are for values outside it.
        EXPECT_EQ(built->mTranslucentBlendOp, Material::LerpAlpha);
        EXPECT_STREQ(Con::getVariableText("$Con::File"), "kept.cs");
        // The built object is registered under its name, so it is deleted before the next case
        // builds another.
        built->deleteObject();
    }
}

TEST_F(ColladaBuildMaterialTest, FieldsFollowTheImportedMaterial)
{
    auto read =
        material(materialDocument("<lambert><diffuse><texture texture=\"samp\" texcoord=\"uv\"/></diffuse>"
                                  "<transparency><float>-1</float></transparency></lambert>",
                                  "", "", materialSampler("")));
    ASSERT_TRUE(read);
    // The mesh import may find the geometry double-sided afterwards.
    read->effectExtension->doubleSided = true;
    // The flag is changed after the import, so the builder has to read it from the extension at
    // this moment; a value fixed when the material was read would still be false.
    Material* built = read->buildMaterial(Quenor::Path("c:/art/materials.cs"));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(std::string(built->mDiffuseMapFilename[0].c_str()), "stone");
    EXPECT_TRUE(built->mDoubleSided);
    // The transparency of -1 set the additive flag on import, and the builder maps it to the Add
    // blend.
    EXPECT_EQ(built->mTranslucentBlendOp, Material::Add);

    // This material has no extension, so the builder must manage without one and fall back to
    // single-sided and opaque.
    ColladaAppMaterial opaque("plain");
    Material* plain = opaque.buildMaterial(Quenor::Path("c:/art/materials.cs"));
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->getName(), "box_1_plain");
    EXPECT_FALSE(plain->mTranslucent);
    EXPECT_EQ(plain->mTranslucentBlendOp, Material::None);
    EXPECT_FALSE(plain->mDoubleSided);
}
