/*
 * Base behaviour shared by concrete windows: it owns the two helpers, forwards cursor and
 * key-binding calls to them, and answers with a default when a helper is absent.
 */
#include "windowmanager/platformWindow.h"

#include "windowmanager/platformCursorController.h"
#include "windowmanager/windowInputGenerator.h"

PlatformWindow::PlatformWindow()
{
    // Runs before any derived constructor, so the generator may use only base members of the
    // window here.
    mInputGenerator = new WindowInputGenerator(this);
}

PlatformWindow::~PlatformWindow()
{
    delete mCursorController;
    mCursorController = nullptr;
    // The generator's destructor unsubscribes from this window's signals, so it must go while
    // those members still exist.
    delete mInputGenerator;
    mInputGenerator = nullptr;
}

void PlatformWindow::attachInputController(IProcessInput* consumer)
{
    if (mInputGenerator)
        mInputGenerator->setInputController(consumer);
}

void PlatformWindow::close()
{
    // Needs a window made with new; the caller must not touch it afterwards.
    delete this;
}

bool PlatformWindow::isKeyBoundGlobally(std::uint32_t modifiers, std::uint16_t keyCode) const
{
    return mInputGenerator && mInputGenerator->isKeyBoundGlobally(modifiers, keyCode);
}

void PlatformWindow::setCursorPosition(std::int32_t x, std::int32_t y)
{
    if (mCursorController)
        mCursorController->setCursorPosition(x, y);
}

Point2I PlatformWindow::getCursorPosition() const
{
    return mCursorController ? mCursorController->getCursorPosition() : Point2I();
}

void PlatformWindow::setCursorVisible(bool visible)
{
    if (mCursorController)
        mCursorController->setCursorVisible(visible);
}

bool PlatformWindow::isCursorVisible() const
{
    return mCursorController && mCursorController->isCursorVisible();
}

void PlatformWindow::setSizeLocked(bool locked)
{
    mSizeLocked = locked;
    // Unlocking leaves the last locked size in place.
    if (locked)
        mLockedSize = getWindowRect().extent;
}
