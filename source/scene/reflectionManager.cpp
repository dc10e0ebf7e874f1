#include "scene/reflectionManager.h"

ReflectionManager& ReflectionManager::get()
{
    static ReflectionManager sManager;
    return sManager;
}

void ReflectionManager::update(float timeSlice, const Point2I& resolution, const ViewCameraQuery&)
{
    mLastTimeSlice = timeSlice;
    mLastResolution = resolution;
}
