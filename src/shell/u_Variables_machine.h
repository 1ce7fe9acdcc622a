// Part of u_Variables: the records of the selected machine (TMachineState and its
// companions) and the shared variables that hold them.
#pragma once
