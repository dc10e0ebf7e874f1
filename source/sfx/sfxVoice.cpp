// The voice's buffer link and its process-wide signals.
#include "sfx/sfxVoice.h"

Signal<void(SFXVoice*)> SFXVoice::createdSignal;
Signal<void(SFXVoice*)> SFXVoice::destroyedSignal;

SFXVoice::SFXVoice(SFXBuffer* buffer) : mBuffer(buffer) {}

SFXVoice::~SFXVoice()
{
    destroyedSignal.notify(this);
    if (SFXBuffer* buffer = mBuffer.getPointer())
        buffer->unsubscribeStatus(
            SFXBuffer::StatusSignal::DelegateSig::fromMethod<&SFXVoice::_onBufferStatus>(this));
}

void SFXVoice::_onBufferStatus(SFXBuffer*, SFXBuffer::Status) {}
