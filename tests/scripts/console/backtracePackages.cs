// The back-trace names the package of the definition that runs.
function TraceFoo::bar() { backtrace(); }
function TraceFoo::baz() { backtrace(); }
package TraceP
{
   function TraceFoo::bar() { backtrace(); Parent::bar(); }
};
activatePackage(TraceP);
function traceStart() { TraceFoo::bar(); TraceFoo::baz(); }
traceStart();
deactivatePackage(TraceP);
traceStart();
