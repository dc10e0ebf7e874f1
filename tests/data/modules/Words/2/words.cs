$Words::text = "hello, world";
