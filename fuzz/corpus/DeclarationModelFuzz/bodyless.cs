new SimObject(A);
