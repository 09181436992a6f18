/*
 * Gives the shared models, list names and fountain runs their one definition; list names start at
 * 0, which glCallList ignores, until recording assigns them.
 */
#include "models/models_state.h"

SceneModel g_springModel;
SceneModel g_gardenDoorModel;
SceneModel g_lampModel;
SceneModel g_lampLampModel;
SceneModel g_lampX5Model;
SceneModel g_lampX5LampsModel;
SceneModel g_palmModel;
SceneModel g_rockModel;
SceneModel g_rockGrassModel;
SceneModel g_elfModel;
GLuint g_springList = 0;
GLuint g_gardenList = 0;
GLuint g_lampLampList = 0;
GLuint g_elfList = 0;
GLuint g_palmList = 0;
GLuint g_rockGrassList = 0;
ModelRuns g_springRuns;
