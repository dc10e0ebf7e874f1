// Functions, methods of namespaces, parents and packages.
function add(%a, %b) { return %a + %b; }
function greet(%name) { return "hello " @ %name; }
function noReturn() { %unused = 1; }
function countArgs(%a, %b, %c) { return "[" @ %a @ "][" @ %b @ "][" @ %c @ "]"; }
echo(add(2, 3), " ", greet("world"), " [", noReturn(), "]");
echo(countArgs(1), " ", countArgs(1, 2, 3, 4));
function fib(%n) { if (%n < 2) return %n; return fib(%n - 1) + fib(%n - 2); }
echo("fib ", fib(20));
function Animal::speak(%this) { return "..."; }
function Dog::speak(%this) { return "woof " @ Parent::speak(%this); }
linkNamespaces("Dog", "Animal");
echo(Dog::speak(1), " ", Animal::speak(1));
function shout() { return "base"; }
package Loud { function shout() { return "LOUD(" @ Parent::shout() @ ")"; } };
echo(shout(), " ", isPackage(Loud));
activatePackage(Loud);
echo(shout(), " ", getPackageList());
deactivatePackage(Loud);
echo(shout(), " [", getPackageList(), "]");
function localScope() { %v = "inner"; return %v @ "/" @ $g; }
$g = "global";
echo(localScope());
