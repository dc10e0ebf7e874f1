# The usual time in seconds of the suites of the game's that take longest (the
# optimised build, two cores, three cases at a time), by suite name, so that
# a fresh build folder's CTest starts them first (see CMakeLists.txt beside
# this file). A suite left out counts as short.
list(APPEND quenor_test_costs
    NewUserProgram=340 ScreensByHandProgram=310 AreaShotProgram=210 LevelEditorProgram=110 LevelDesignProgram=100
    LevelEditorDesignProgram=80 CreationBodyViewProgram=115 RefusedSavesProgram=110 PlayerNameSavesProgram=155
    VorlithTimeOfDay=80
    OptionsScreenSizeProgram=75
    VorlithGuiPixels=55 HandSlotsByHandProgram=55 ShowcaseProgramLookups=50 GameContentCryptLoadProgram=40
    GameContentCryptProgram=38 ChestReachProgram=38 VorlithColladaCache=30 PlayViewProgram=25
    VorlithCryptShot=25 VorlithLevelArrival=25 VorlithProgram=22 VorlithEnvironmentContent=20
    MeshRoadRiverEditorXdisplayProgram=17 ForestProgram=15)
