// The input functions of a machine without controllers.
echoInputState();
echo("connected " @ isXInputConnected(0));
echo("state " @ getXInputState(5, "XI_A"));
echo("state " @ getXInputState(0, "XI_NOSUCH"));
rumble("foo", 1, 1);
rumble("keyboard", 1, 1);
echo("joystick " @ isJoystickEnabled());
echo("axes [" @ getJoystickAxes(7) @ "]");
disableJoystick();
echoInputState();
