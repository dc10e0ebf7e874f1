// The grabber's subscription to texture events.
#include "gfx/video/videoFrameGrabber.h"

VideoFrameGrabber::VideoFrameGrabber()
{
    // The delegate holds this object's address, so the subscription must not outlive the grabber.
    GFXTextureManager::getEventSignal().subscribe(
        GFXTextureManager::EventSignal::DelegateSig::fromMethod<&VideoFrameGrabber::onTextureEvent>(this));
}

VideoFrameGrabber::~VideoFrameGrabber()
{
    // The same method and object make an equal delegate, which is how the signal finds the one to
    // remove.
    GFXTextureManager::getEventSignal().removeDelegate(
        GFXTextureManager::EventSignal::DelegateSig::fromMethod<&VideoFrameGrabber::onTextureEvent>(this));
}

void VideoFrameGrabber::onTextureEvent(GFXTextureManager::GFXTexCallbackCode code)
{
    if (code == GFXTextureManager::GFXZombify)
        dropTextures();
}
