namespace rarov {}
