// GuiDrawTarget: the drawing operations the default control rendering asks
// of the device's 2D draw helper. Controls draw through this interface; the
// device's helper implements it, and tests record the calls.
//
// Contract: coordinates are canvas pixels; rectangles are (point, extent)
// and the two-point forms are inclusive corners. Main thread only. The
// target of the frame being rendered is current only inside a Scope;
// outside one, controls draw nothing of their own.
#pragma once

#include "math/mColor.h"
#include "math/mPoint2.h"
#include "math/mRect.h"

class GFXTextureObject;

class GuiDrawTarget
{
public:
    virtual ~GuiDrawTarget() = default;

    virtual void fillRect(const RectI& rect, const ColorI& color) = 0;
    /// Fills from upperLeft to lowerRight, both corners inclusive.
    virtual void fillRect(const Point2F& upperLeft, const Point2F& lowerRight, const ColorI& color) = 0;
    virtual void outlineRect(const RectI& rect, const ColorI& color) = 0;
    virtual void drawLine(const Point2I& from, const Point2I& to, const ColorI& color) = 0;
    /// Bitmaps are drawn modulated by opaque white again.
    virtual void clearBitmapModulation() = 0;
    /// The source region of the texture unscaled at a point.
    virtual void drawBitmapRegion(GFXTextureObject* texture, const Point2I& at, const RectI& source) = 0;
    /// The source region stretched into the destination, filtered, unflipped.
    virtual void drawBitmapStretchRegion(GFXTextureObject* texture, const RectI& destination,
                                         const RectI& source) = 0;

    /// The target of the frame being rendered, or null.
    static GuiDrawTarget* current() { return smCurrent; }

    /// Makes a target current for the length of a frame; scopes nest.
    class Scope
    {
    public:
        explicit Scope(GuiDrawTarget* target) : mPrevious(smCurrent) { smCurrent = target; }
        ~Scope() { smCurrent = mPrevious; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        GuiDrawTarget* mPrevious;
    };

private:
    static inline GuiDrawTarget* smCurrent = nullptr;
};
