$Words::text = "hello (old words)";
