// Calls between script and engine: argument limits and the bridge test hook.
function many(%a, %b) { return "many ran"; }
echo("[", many(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19), "]");
echo("[", many(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20), "]");
echo("[", strlen("a", 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21), "]");
function JS::bridgeCallback(%a, %b, %c) { return 42; }
echo("bridge ", testJavaScriptBridge("one", "two", "three"), " ", testJavaScriptBridge("one", "two", "four"));
echo("after");
