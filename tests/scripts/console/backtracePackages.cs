// The back-trace names the package of the definition that runs.
function BacktraceObj::packagedStep() { backtrace(); }
function BacktraceObj::plainStep() { backtrace(); }
package TracedPackage
{
   function BacktraceObj::packagedStep() { backtrace(); Parent::packagedStep(); }
};
activatePackage(TracedPackage);
function tracedRun() { BacktraceObj::packagedStep(); BacktraceObj::plainStep(); }
tracedRun();
deactivatePackage(TracedPackage);
tracedRun();
