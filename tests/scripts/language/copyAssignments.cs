// "%a = %b" copies the variable's value when the store happens; an element
// index runs in between and may delete the source or copy variables itself.
// (A void call as the index names the array variable itself.)
$x = "hello there";
$a[deleteVariables("$x")] = $x;
echo("deleted source: [", $a, "]");

function copyInside()
{
   %p = "callee";
   %q = %p;
   return 1;
}
%b = "caller text";
%c[copyInside()] = %b;
echo("copy inside the index: [", %c1, "]");

$n = 42;
%d[deleteVariables("$nothing*")] = $n;
echo("untouched source: [", %d, "] ", %d + 1);
