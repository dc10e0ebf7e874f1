// Module3DProcessHandler: the "3D" module's step of every main-loop
// iteration. It advances the material manager's animation clock once per
// iteration, on the process signal at order 0.75.
#pragma once

class Module3DProcessHandler
{
public:
    /// Subscribes to the process signal.
    Module3DProcessHandler();
    ~Module3DProcessHandler();
    Module3DProcessHandler(const Module3DProcessHandler&) = delete;
    Module3DProcessHandler& operator=(const Module3DProcessHandler&) = delete;

    /// One iteration: the manager's clock takes the simulation time.
    void process();
};
