/*
 * Checks how CubemapData loads its face images and builds a cubemap from them, on a null graphics
 * device. The fixture writes PNG faces into a mounted folder, declares the object through script
 * text and then drives it from C++ or script. The device hands out cubemaps that keep their face
 * handles and counts how many it made, so a test can see which image landed on which face and
 * whether a map was rebuilt or kept. Each test deletes the object it declared before the fixture
 * goes.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxCubemap.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/sim/cubemapData.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Keeps the face textures it is built from.
class FaceKeepingCubemap : public GFXNullCubemap
{
public:
    // Slot i takes the handle for cubeFace[i], null where the face had no name. Overriding this
    // overload hides the base class's others, so the using declaration below brings them back.
    void initStatic(GFXTexHandle* faces) override
    {
        for (std::uint32_t i = 0; i < FaceCount; ++i)
            mFaces[i] = faces[i];
    }
    using GFXNullCubemap::initStatic;
    GFXTexHandle mFaces[FaceCount];
};

// Makes FaceKeepingCubemap objects only, which is what the unchecked cast in built() relies on.
class CubemapMakingDevice : public GFXNullDevice
{
public:
    GFXCubemap* createCubemap() override
    {
        ++made;
        return new FaceKeepingCubemap();
    }
    std::uint32_t made = 0;
};

class CubemapDataObjects : public ::testing::Test
{
protected:
    // A width x 4 face image, so that faces tell each other apart.
    void writeFace(const std::string& name, std::uint32_t width)
    {
        GBitmap bitmap(width, 4, false, GFXFormatR8G8B8A8);
        bitmap.fill(ColorI(40, 80, 120, 255));
        MemStream stream(4096);
        // A failed ASSERT in this helper leaves the helper only; the test that called it runs on.
        ASSERT_TRUE(bitmap.writeBitmap("png", stream));
        // The length is passed along because PNG data holds zero bytes, at which a plain C string
        // would end.
        mFolder.write(name,
                      std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
    }
    // Gives null when script made no object of that name or one of another class, so callers
    // assert on the result first.
    CubemapData* declare(const char* name, const std::string& faces)
    {
        Con::evaluateText(("new CubemapData(" + std::string(name) + ") {" + faces + "};").c_str());
        return dynamic_cast<CubemapData*>(Sim::lookupObject(name));
    }
    // Faces 0 to 4 are fixed as f0.png to f4.png; only face 5 varies, so a test can point that one
    // at a missing or different file.
    static std::string sixFaces(const char* last)
    {
        std::string text;
        for (int i = 0; i < 5; ++i)
            text += "cubeFace[" + std::to_string(i) + "] = \"cubefaces:/f" + std::to_string(i) + ".png\";";
        return text + "cubeFace[5] = \"" + last + "\";";
    }
    const FaceKeepingCubemap* built(const CubemapData* data) const
    {
        return static_cast<const FaceKeepingCubemap*>(data->mCubemap.getPointer());
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"cubefaces"};
    CubemapMakingDevice mDevice;
};
} // namespace

TEST_F(CubemapDataObjects, BuildsOnceFromSixFacesInIndexOrder)
{
    // Widths run from 4 to 9, so a face in the wrong slot shows as a wrong width.
    for (std::uint32_t i = 0; i < 6; ++i)
        writeFace("f" + std::to_string(i) + ".png", 4 + i);
    CubemapData* data = declare("SkyOnce", sixFaces("cubefaces:/f5.png"));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->mCubemap.isNull()); // declaring loads nothing
    EXPECT_TRUE(data->mCubeFace[0].isNull());

    data->createMap();
    ASSERT_FALSE(data->mCubemap.isNull());
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        ASSERT_FALSE(built(data)->mFaces[i].isNull());
        EXPECT_EQ(built(data)->mFaces[i]->mBitmapSize.x, static_cast<std::int32_t>(4 + i));
    }

    const GFXCubemap* first = data->mCubemap.getPointer();
    data->createMap();
    EXPECT_EQ(data->mCubemap.getPointer(), first);
    // The address alone could be reused by a new map; the count rules that out.
    EXPECT_EQ(mDevice.made, 1u);
    data->deleteObject();
}

TEST_F(CubemapDataObjects, BadFaceIsReportedAndRetriedOnTheNextCall)
{
    for (std::uint32_t i = 0; i < 5; ++i)
        writeFace("f" + std::to_string(i) + ".png", 4);
    CubemapData* data = declare("SkyBadFace", sixFaces("cubefaces:/missing.png"));
    ASSERT_NE(data, nullptr);
    // A fresh capture for each attempt means the second message has to come from the second call:
    // a failure is not remembered.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        test::LogCapture log;
        data->createMap();
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "CubemapData::createMap - Failed to load texture 'cubefaces:/missing.png'"));
        EXPECT_TRUE(data->mCubemap.isNull());
        EXPECT_FALSE(data->mCubeFace[4].isNull()); // the good faces still load
    }
    // No cubemap is asked of the device until the faces have loaded, so a failed build leaves none
    // half filled.
    EXPECT_EQ(mDevice.made, 0u);

    writeFace("missing.png", 4);
    data->createMap();
    EXPECT_FALSE(data->mCubemap.isNull());
    data->deleteObject();
}

TEST_F(CubemapDataObjects, EmptyFaceNamesAreSkipped)
{
    writeFace("f0.png", 4);
    CubemapData* data = declare("SkyOneFace", "cubeFace[0] = \"cubefaces:/f0.png\";");
    ASSERT_NE(data, nullptr);
    data->createMap();
    ASSERT_FALSE(data->mCubemap.isNull());
    EXPECT_FALSE(built(data)->mFaces[0].isNull());
    // A face without a name leaves a null slot, whereas a named file that is missing fails the
    // whole build.
    EXPECT_TRUE(built(data)->mFaces[1].isNull());
    data->deleteObject();
}

TEST_F(CubemapDataObjects, UpdateFacesReplacesTheMapOnlyWhenEveryFaceLoads)
{
    for (std::uint32_t i = 0; i < 6; ++i)
        writeFace("f" + std::to_string(i) + ".png", 4);
    writeFace("wide.png", 16);
    CubemapData* data = declare("SkyUpdate", sixFaces("cubefaces:/f5.png"));
    ASSERT_NE(data, nullptr);
    data->createMap();
    // Held, so that a new map cannot take the freed one's address.
    const GFXCubemapHandle first = data->mCubemap;

    // A changed field alone changes nothing; the script method rebuilds.
    Con::evaluateText("SkyUpdate.cubeFace[5] = \"cubefaces:/wide.png\";");
    data->createMap();
    EXPECT_EQ(data->mCubemap.getPointer(), first.getPointer());
    Con::evaluateText("SkyUpdate.updateFaces();");
    ASSERT_NE(data->mCubemap.getPointer(), first.getPointer());
    EXPECT_EQ(built(data)->mFaces[5]->mBitmapSize.x, 16);
    // One map from the first createMap and one from updateFaces; the createMap in between made
    // none.
    EXPECT_EQ(mDevice.made, 2u);

    const GFXCubemap* second = data->mCubemap.getPointer();
    Con::evaluateText("SkyUpdate.cubeFace[1] = \"cubefaces:/gone.png\";");
    {
        test::LogCapture log;
        data->updateFaces();
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "CubemapData::updateFaces - Failed to load texture 'cubefaces:/gone.png'"));
    }
    EXPECT_EQ(data->mCubemap.getPointer(), second);
    data->deleteObject();
}

TEST_F(CubemapDataObjects, GetFilenameNamesTheDeclaringScript)
{
    CubemapData* data = declare("SkyNoFile", "");
    ASSERT_NE(data, nullptr);
    Con::evaluateText("$cubeFile = SkyNoFile.getFilename();");
    EXPECT_STREQ(Con::getVariableText("$cubeFile"), "");
    data->deleteObject();
}

TEST_F(CubemapDataObjects, ExportsRefuseUntilTheEngineIsInitialised)
{
    using CreateFn = CubemapData* (*)();
    using UpdateFn = void (*)(CubemapData*);
    using TypeFn = const EngineTypeInfo* (*)();
    // The aliases have to match the exported signatures by hand, since a lookup by name cannot
    // check them.
    auto create = test::exportedFunction<CreateFn>("fnCubemapData_create");
    auto update = test::exportedFunction<UpdateFn>("fnCubemapData_updateFaces");
    auto type = test::exportedFunction<TypeFn>("fnCubemapData_staticGetType");
    ASSERT_NE(create, nullptr);
    ASSERT_NE(update, nullptr);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type(), CubemapData::staticGetType());

    // Creation works before the engine is initialised and gives an object already added, so it is
    // ended with deleteObject.
    CubemapData* data = create();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->isProperlyAdded());
    {
        test::LogCapture log;
        update(data);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling CubemapData::updateFaces"));
    }
    data->deleteObject();
}
