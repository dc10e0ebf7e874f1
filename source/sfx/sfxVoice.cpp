// The voice's buffer link and its process-wide signals.
#include "sfx/sfxVoice.h"

Signal<void(SFXVoice*)> SFXVoice::createdSignal;
Signal<void(SFXVoice*)> SFXVoice::destroyedSignal;

SFXVoice::SFXVoice(SFXBuffer* buffer) : mBuffer(buffer) {}

SFXVoice::~SFXVoice()
{
    destroyedSignal.notify(this);
    if (SFXBuffer* buffer = mBuffer.getPointer())
        buffer->statusChanged.removeDelegate(
            Signal<void(SFXBuffer*, SFXBuffer::Status)>::DelegateSig::fromMethod<&SFXVoice::_onBufferStatus>(
                this));
}

void SFXVoice::_onBufferStatus(SFXBuffer*, SFXBuffer::Status) {}
